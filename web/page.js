// The page around the game: the loader's progress, the start tap (full screen, landscape, sound),
// the save folder kept in IndexedDB, the on-screen back control, and the start screen again when
// the game ends ("Exit").
(function () {
  var start = document.getElementById("start");
  var status = document.getElementById("status");
  var bar = document.querySelector("#bar div");
  var back = document.getElementById("back");
  var SAVE_FOLDER = "/save";

  function fail(text) {
    start.className = "failed";
    status.textContent = text;
  }

  Module.canvas = document.getElementById("canvas");
  // The loader says "Downloading data... (done/total)" while index.data comes in.
  Module.setStatus = function (text) {
    var parts = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text);
    if (parts) bar.style.width = (100 * Number(parts[1]) / Number(parts[3])).toFixed(1) + "%";
  };
  Module.onAbort = function (why) { fail("The game stopped: " + why); };

  // The save folder: a copy in memory, read from IndexedDB before the game starts and written
  // back after each save. While the browser refuses its storage, the game says its progress is
  // not being saved (Module.saveFolder.refused).
  Module.saveFolder = {
    kept: false,  // mounted on IndexedDB
    refused: false,
    writing: false,
    again: false,
    write: function () {
      var folder = Module.saveFolder;
      if (!folder.kept) return;
      if (folder.writing) { folder.again = true; return; }
      folder.writing = true;
      FS.syncfs(false, function (error) {
        folder.writing = false;
        folder.refused = !!error;
        if (error) console.error("saves: the browser's storage refused the save folder: " + error);
        if (folder.again) { folder.again = false; folder.write(); }
      });
    }
  };
  // (The loader of index.data has put its own step in preRun already.)
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(SAVE_FOLDER);
    // Without IndexedDB at all (storage turned off) the file system would stop the page.
    if (typeof indexedDB === "undefined" || !indexedDB) {
      Module.saveFolder.refused = true;
      console.error("saves: this browser gives the page no IndexedDB; progress lives in memory only");
      return;
    }
    FS.mount(IDBFS, {}, SAVE_FOLDER);
    Module.saveFolder.kept = true;
    addRunDependency("save folder");
    FS.syncfs(true, function (error) {
      if (error) {
        Module.saveFolder.refused = true;
        console.error("saves: the browser's storage cannot be read: " + error);
      }
      removeRunDependency("save folder");
    });
  });

  // The first tap: full screen, landscape where the phone allows it, and the game (its sound
  // starts with it, inside the tap). Taps that follow reach the canvas.
  function play(event) {
    if (!start.classList.contains("ready")) return;
    event.preventDefault();
    start.style.display = "none";
    var root = document.documentElement;
    if (root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: "hide" }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
      }).catch(function () { /* a desktop browser, or a phone that keeps its orientation */ });
    }
    if (navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches) back.className = "shown";
    Module.canvas.focus();
    callMain(["--content", "/content", "--data-dir", SAVE_FOLDER]);
  }
  start.addEventListener("click", play);
  start.addEventListener("touchend", play);

  Module.onRuntimeInitialized = function () {
    if (!document.createElement("canvas").getContext("webgl2")) {
      fail("This browser cannot show the game: it has no WebGL2.");
      return;
    }
    start.className = "ready";
    status.textContent = "Tap to play";
  };

  back.addEventListener("pointerdown", function (event) {
    event.preventDefault();
    Module._skyrook_back();
  });

  // "Exit": the game has ended; the page starts over at its start screen.
  Module.gameEnded = function () {
    var reload = function () { location.reload(); };
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().then(reload, reload);
    else reload();
  };
})();
