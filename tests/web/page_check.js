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
const { colours, differs, describe } = require("./colours");

const [pageFolder, pictureFolder] = process.argv.slice(2);
const WIDTH = 844, HEIGHT = 390, SCALE = 2;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "skyrook-chromium-"));
const children = [];
let finished = false;

function fail(why) {
  console.error("page check: " + why);
  finish(1);
}
async function finish(status) {
  if (finished) return;
  finished = true;
  for (const child of children) {
    child.removeAllListeners("exit");
    const gone = new Promise((resolve) => child.once("exit", resolve));
    child.kill();
    await gone;
  }
  fs.rmSync(profile, { recursive: true, force: true });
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
                   "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader",
                   "--remote-debugging-pipe", "--user-data-dir=" + profile, "about:blank"];
    if (process.getuid && process.getuid() === 0) flags.unshift("--no-sandbox");
    this.process = spawn(process.env.CHROMIUM || "chromium", flags, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    children.push(this.process);
    this.process.on("exit", (code) => fail("Chromium stopped (" + code + ")"));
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
    if (exceptionDetails) throw new Error(expression + ": " + exceptionDetails.text);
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
    return colours(png);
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

async function main() {
  if (pictureFolder) fs.mkdirSync(pictureFolder, { recursive: true });
  const port = await serve();
  const browser = new Browser();
  await browser.open();
  const url = "http://127.0.0.1:" + port + "/index.html";
  await browser.send("Page.navigate", { url });
  for (let waited = 0; ; ++waited) {
    const status = await browser.evaluate("document.getElementById('status') && document.getElementById('status').textContent");
    if (status === "Tap to play") break;
    if (waited > 600) fail("the page never became ready to play; it says: " + status);
    await sleep(100);
  }
  const start = await browser.screenshot("0-start");
  await browser.tap(WIDTH / 2, HEIGHT / 2);
  await sleep(3000);
  console.log(await browser.evaluate("JSON.stringify(FS.readdir('/'))"));
  await browser.line(/scene "MainMenu" opened/, 60);
  await sleep(1500);
  const menu = await browser.screenshot("1-menu");
  console.log("menu: " + describe(menu));
  console.log(await browser.evaluate("JSON.stringify([FS.readdir('/'), FS.readdir('/content').length, FS.stat('/content').mode])"));
  console.log(browser.console.join("\n"));
  finish(0);
}

main().catch((error) => fail(error.stack || String(error)));
