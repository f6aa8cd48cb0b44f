// The page in headless Chromium at a phone's landscape size (844 x 390 points at pixel ratio 2),
// touched as a phone is: the menu, the level selection and level 1's HUD render, a tap starts
// level 1, and the save survives a reload. Each screen is a screenshot, compared by its colours.
//   node tests/web/page_check.js PAGE_FOLDER [PICTURE_FOLDER]
// The page is served by a plain static server (python3 -m http.server); pictures of each screen
// go to PICTURE_FOLDER when given. Exit 0 when every check holds, 1 with the failed check.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { colours, differs, describe, find } = require("./colours");

const [pageFolder, pictureFolder] = process.argv.slice(2);
const WIDTH = 844, HEIGHT = 390, SCALE = 2;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "skyrook-chromium-"));
const children = [];
let finished = false;

// A failed check ends the run: the browser is closed, and nothing after the failure is checked.
class CheckFailed extends Error {}
function stop(why) {
  if (!finished) console.error("page check: " + why);
  finish(1);
}
function fail(why) {
  stop(why);
  throw new CheckFailed(why);
}
let browser = null;
async function finish(status) {
  if (finished) return;
  finished = true;
  // Chromium is asked to close, so that its helper processes end with it; the server is stopped.
  if (browser) {
    browser.process.removeAllListeners("exit");
    const closed = new Promise((resolve) => browser.process.once("exit", resolve));
    browser.send("Browser.close", {}, null).catch(() => {});
    await Promise.race([closed, sleep(5000)]);
  }
  for (const child of children) if (child.exitCode === null) child.kill();
  try {
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  } catch (error) {
    console.error("page check: the browser's profile stays in " + profile + " (" + error.code + ")");
  }
  process.exit(status);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- the static server ----
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", ["-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", pageFolder],
                         { stdio: ["ignore", "pipe", "pipe"] });
    children.push(server);
    let said = "";
    const listen = (data) => {
      said += data;
      const port = /port (\d+)/.exec(said);
      if (port) resolve(Number(port[1]));
    };
    server.stdout.on("data", listen);
    server.stderr.on("data", listen);
    server.on("exit", () => reject(new Error("the static server stopped: " + said)));
  });
}

// ---- Chromium, over its debugging pipe ----
class Browser {
  constructor() {
    const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync",
                   "--remote-debugging-pipe", "--user-data-dir=" + profile, "about:blank"];
    if (process.getuid && process.getuid() === 0) flags.unshift("--no-sandbox");
    this.process = spawn(process.env.CHROMIUM || "chromium", flags, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    children.push(this.process);
    this.process.on("exit", (code) => stop("Chromium stopped (" + code + ")"));
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.console = [];
    let buffer = "";
    this.process.stdio[4].on("data", (data) => {
      buffer += data.toString();
      let end;
      while ((end = buffer.indexOf("\0")) >= 0) {
        this.receive(JSON.parse(buffer.slice(0, end)));
        buffer = buffer.slice(end + 1);
      }
    });
  }
  receive(message) {
    if (message.id && this.waiting.has(message.id)) {
      const { resolve, reject, method } = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(method + ": " + message.error.message));
      else resolve(message.result);
      return;
    }
    if (message.method === "Runtime.consoleAPICalled") {
      const line = message.params.args.map((a) => a.value !== undefined ? String(a.value) : a.description || "").join(" ");
      this.console.push(line);
    } else if (message.method === "Runtime.exceptionThrown") {
      this.console.push("exception: " + message.params.exceptionDetails.exception?.description);
    }
  }
  send(method, params = {}, sessionId = this.session) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }
  async open() {
    const { targetInfos } = await this.send("Target.getTargets", {}, null);
    const page = targetInfos.find((t) => t.type === "page");
    this.session = (await this.send("Target.attachToTarget", { targetId: page.targetId, flatten: true }, null)).sessionId;
    await this.send("Runtime.enable");
    await this.send("Page.enable");
    await this.send("Emulation.setDeviceMetricsOverride", { width: WIDTH, height: HEIGHT, deviceScaleFactor: SCALE, mobile: true,
                                                             screenOrientation: { type: "landscapePrimary", angle: 90 } });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(expression + ": " + (exceptionDetails.exception?.description || exceptionDetails.text));
    return result.value;
  }
  // A finger's tap at (x, y) in points.
  async tap(x, y) {
    const touch = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: touch });
    await sleep(80);
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }
  async screenshot(name) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    const png = Buffer.from(data, "base64");
    if (pictureFolder) fs.writeFileSync(path.join(pictureFolder, name + ".png"), png);
    return png;
  }
  // Waits until a console line matches `pattern`; its text.
  async line(pattern, seconds) {
    for (let waited = 0; waited < seconds * 10; ++waited) {
      const hit = this.console.find((l) => pattern.test(l));
      if (hit) return hit;
      await sleep(100);
    }
    fail("no console line like " + pattern + " within " + seconds + " s; the last lines:\n  " + this.console.slice(-15).join("\n  "));
  }
}

// A tap on the middle of what shows in `rgb` (a button's colour); the check fails without one.
async function tapColour(browser, png, what, rgb) {
  const spot = find(png, rgb, 8, SCALE);
  if (!spot || spot.share < 0.005) fail("no " + what + " on the screen to tap");
  await browser.tap(spot.x, spot.y);
}

function expectShown(png, what, rgb) {
  const spot = find(png, rgb, 8, SCALE);
  if (!spot || spot.share < 0.005) fail(what + " does not show");
}

// Screens that must look apart: at least `least` of the picture changed colour.
function expectApart(before, after, what, least = 0.15) {
  const changed = differs(colours(before), colours(after));
  console.log(`${what}: ${describe(colours(after))}; ${(100 * changed).toFixed(0)} % changed colour`);
  if (changed < least) fail(what + " looks like the screen before it (" + (100 * changed).toFixed(0) + " % changed)");
}

async function until(browser, what, test, seconds) {
  for (let waited = 0; waited < seconds * 10; ++waited) {
    // While the page navigates (a reload) there is nothing to ask yet.
    if (await browser.evaluate(test).catch(() => false)) return;
    await sleep(100);
  }
  fail(what + " within " + seconds + " s; the last lines:\n  " + browser.console.slice(-10).join("\n  "));
}

// The save folder's files and their bytes, as the page has them (but SQLite's shared-memory index,
// which it builds again from the others).
const SAVE_FILES = `(() => {
  const files = [];
  for (const name of FS.readdir("/save").sort()) {
    const file = "/save/" + name;
    try {
      if (name.endsWith("-shm") || !FS.isFile(FS.stat(file).mode)) continue;
      files.push([name, Array.from(FS.readFile(file)).join(",")]);
    } catch (error) {
      files.push([name, "unreadable: " + error.errno + " " + error.stack]);
    }
  }
  return JSON.stringify(files);
})()`;
const READY = "document.getElementById('status') !== null && document.getElementById('status').textContent === 'Tap to play'";
// Frames the page shows in five seconds of the wall clock (one engine frame each).
const FRAME_RATE = "new Promise((done) => { let n = 0; const t0 = performance.now(); const count = () => { ++n; if (performance.now() - t0 < 5000) requestAnimationFrame(count); else done(n * 1000 / (performance.now() - t0)); }; requestAnimationFrame(count); })";

// Colours the scenes paint their buttons and dialogs with.
const BUTTON_GREEN = [51, 166, 76];   // Play, Start
const OK_GREEN = [48, 157, 73];       // the objective's OK (a gradient around this)
const DIALOG_BLUE = [33, 46, 95];     // the objective's box
const EXIT_RED = [191, 56, 51];       // the menu's Exit, then its dialog's Yes (the menu dimmed behind)
const EXIT_BOX = [38, 51, 102];       // the exit dialog's box

async function main() {
  if (pictureFolder) fs.mkdirSync(pictureFolder, { recursive: true });
  const port = await serve();
  browser = new Browser();
  await browser.open();
  await browser.send("Page.navigate", { url: "http://127.0.0.1:" + port + "/index.html" });
  await until(browser, "the page ready to play", READY, 60);
  const start = await browser.screenshot("0-start");

  // The first tap starts the game; the splash gives way to the menu.
  await browser.tap(WIDTH / 2, HEIGHT / 2);
  await browser.line(/scene "MainMenu" opened/, 60);
  await sleep(1500);
  const menu = await browser.screenshot("1-menu");
  expectApart(start, menu, "the menu");
  expectShown(menu, "the menu's Play button", BUTTON_GREEN);

  await tapColour(browser, menu, "Play button", BUTTON_GREEN);
  await sleep(1500);
  const levels = await browser.screenshot("2-levels");
  expectApart(menu, levels, "the level selection", 0.05);
  expectShown(levels, "the level selection's Start button", BUTTON_GREEN);

  // A tap on Start plays level 1: its intro, then its objective, then the HUD.
  await tapColour(browser, levels, "Start button", BUTTON_GREEN);
  await browser.line(/scene "GamePlay" opened/, 60);
  const city = await browser.screenshot("3-intro");
  expectApart(levels, city, "level 1's city");
  let objective = null;
  for (let waited = 0; !objective; waited += 2) {
    if (waited > 120) fail("level 1's objective never showed");
    await sleep(2000);
    const shot = await browser.screenshot("4-objective");
    const box = find(shot, DIALOG_BLUE, 12, SCALE), ok = find(shot, OK_GREEN, 10, SCALE);
    if (box && box.share > 0.15 && ok && ok.share > 0.005) objective = shot;
  }
  console.log("level 1's objective: " + describe(colours(objective)));
  await tapColour(browser, objective, "objective's OK button", OK_GREEN);
  await sleep(3000);
  const hud = await browser.screenshot("5-hud");
  expectApart(objective, hud, "level 1's HUD", 0.1);
  const box = find(hud, DIALOG_BLUE, 12, SCALE);
  if (box && box.share > 0.1) fail("the objective stayed after its OK was tapped");
  console.log("frames a second in level 1: " + (await browser.evaluate(FRAME_RATE)).toFixed(1));

  // The save folder survives a reload: the page reads it back from IndexedDB before the game.
  const saved = await browser.evaluate(SAVE_FILES);
  if (JSON.parse(saved).length === 0) fail("nothing was saved");
  await sleep(1000);  // the last write to IndexedDB
  await browser.evaluate("window.beforeReload = true");
  await browser.send("Page.reload");
  await until(browser, "the page ready again after the reload", "window.beforeReload === undefined && " + READY, 60);
  const reread = await browser.evaluate(SAVE_FILES);
  if (reread !== saved) fail("the save folder after the reload differs: " + JSON.parse(reread).map((f) => f[0]).join(", "));
  console.log("the save survived the reload: " + JSON.parse(saved).map((f) => f[0] + " (" + f[1].split(",").length + " bytes)").join(", "));

  // A browser that refuses its storage: the game plays on and says its progress is not being
  // saved, along the menu's bottom edge.
  await browser.send("Page.addScriptToEvaluateOnNewDocument", { source: "Object.defineProperty(window, 'indexedDB', { get: () => undefined });" });
  await browser.evaluate("window.beforeReload = true");
  await browser.send("Page.reload");
  await until(browser, "the page ready without storage", "window.beforeReload === undefined && " + READY, 60);
  browser.console.length = 0;
  await browser.tap(WIDTH / 2, HEIGHT / 2);
  await browser.line(/scene "MainMenu" opened/, 60);
  await sleep(1500);
  const unsaved = await browser.screenshot("6-menu-without-storage");
  if (!(await browser.evaluate("Module.saveFolder.refused"))) fail("the page did not notice the storage refused");
  const edge = differs(colours(menu, 0.9, 1), colours(unsaved, 0.9, 1));
  console.log(`without storage the menu's bottom edge: ${(100 * edge).toFixed(1)} % changed colour`);
  if (edge < 0.01) fail("the menu does not say its progress is not being saved");

  // "Exit" asks first (after an interstitial ad, which closes itself); "Yes" ends the game, and the
  // page is back at its start screen.
  await tapColour(browser, unsaved, "Exit button", EXIT_RED);
  let asked = null;
  for (let waited = 0; !asked; ++waited) {
    if (waited > 30) fail("the exit dialog never showed");
    await sleep(1000);
    const shot = await browser.screenshot("7-exit-asked");
    const dialog = find(shot, EXIT_BOX, 6, SCALE);
    if (dialog && dialog.share > 0.1) asked = shot;
  }
  // The dialog shows as the interstitial closes, and for half a second after an ad a tap is still
  // the ad's: the tap on Yes waits that out, and is tried again while the page stays.
  await browser.evaluate("window.beforeReload = true");
  for (let tries = 1; ; ++tries) {
    await sleep(1500);
    await tapColour(browser, asked, "exit dialog's Yes button", EXIT_RED);
    await sleep(3000);
    if (!(await browser.evaluate("window.beforeReload === true").catch(() => false))) break;
    if (tries === 3) fail("three taps on the exit dialog's Yes button left the page as it was");
    asked = await browser.screenshot("7-exit-asked");
  }
  await until(browser, "the start screen again after Exit", "window.beforeReload === undefined && " + READY, 60);
  console.log("Exit returned to the start screen");
  console.log("page check: passed");
  finish(0);
}

main().catch((error) => { if (!(error instanceof CheckFailed)) stop(error.stack || String(error)); });
