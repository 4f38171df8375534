// Bridge between the pages and the launcher backend, served as "/host-bridge.js"
// and loaded by every page before its own scripts. It defines exactly three
// page globals: qvConfig, qvGame and __qvGoAdminLogin.
//
// The backend fills in the API base below for each request. The built-in key
// sequence is a build setting, filled in when the launcher is built.
(function () {
  "use strict";

  var API_BASE = "__TAVRIN_API_BASE__";
  var BUILTIN_ADMIN_KEY = "__TAVRIN_ADMIN_SECURE_KEY__";

  var READY_TIMEOUT_MS = 30000;
  var KEY_GAP_MS = 1500;
  var ADMIN_LOGIN_PATH = "/adminManager/login";
  var NOT_READY_TEXT = "Host bridge chưa sẵn sàng, vui lòng chờ vài giây rồi thử lại";
  var MISSING_FUNCTION_TEXT = "Host bridge thiếu hàm ";

  // ---- Shell binding --------------------------------------------------------
  // The shell's runtime sets window.__tavrinShell after this script has run
  // and then dispatches SHELL_READY_EVENT on the window. It is looked up on
  // every attempt and never held, so a binding that is replaced later is
  // still the one used.

  var SHELL_READY_EVENT = "tavrin:shell-ready";

  function shellRuntime() {
    var shell = window.__tavrinShell;
    return shell && typeof shell === "object" ? shell : null;
  }

  function boundObject() {
    var shell = shellRuntime();
    var bound = shell && shell.bound;
    return bound && typeof bound === "object" ? bound : null;
  }

  function shellEvents() {
    var shell = shellRuntime();
    return shell && typeof shell.on === "function" ? shell : null;
  }

  // Calls `found` with what `lookup` answers: at once when it answers now,
  // else on the runtime's ready event. Returns a function that stops waiting.
  function whenShell(lookup, found) {
    var now = lookup();
    if (now) {
      found(now);
      return function () {};
    }
    function recheck() {
      var later = lookup();
      if (!later) return;
      stop();
      found(later);
    }
    function stop() {
      window.removeEventListener(SHELL_READY_EVENT, recheck);
    }
    window.addEventListener(SHELL_READY_EVENT, recheck);
    return stop;
  }

  var hostReadyAnnounced = false;

  function announceHostReady() {
    if (hostReadyAnnounced) return;
    hostReadyAnnounced = true;
    window.dispatchEvent(new Event("qv:host-ready"));
  }

  // Resolves with the bound object once it exists, and rejects once
  // `timeoutMs` has passed without it.
  function waitForHost(timeoutMs) {
    var limit = typeof timeoutMs === "number" ? timeoutMs : READY_TIMEOUT_MS;
    return new Promise(function (resolve, reject) {
      var found = false;
      var timer = null;
      var stop = whenShell(boundObject, function (bound) {
        found = true;
        if (timer !== null) clearTimeout(timer);
        announceHostReady();
        resolve(bound);
      });
      if (!found) {
        timer = setTimeout(function () {
          stop();
          reject(new Error(NOT_READY_TEXT));
        }, limit);
      }
    });
  }

  // Calls the bound operation `name`; its promise is handed back as it is.
  function callHost(name, args) {
    return waitForHost(READY_TIMEOUT_MS).then(function (bound) {
      var operation = bound[name];
      if (typeof operation !== "function") throw new Error(MISSING_FUNCTION_TEXT + name);
      return operation.apply(bound, args);
    });
  }

  // Subscribes to "game:progress" as soon as the shell's event subscription
  // exists. The returned function ends it, or the wait for it, either way.
  function onProgress(callback) {
    var unsubscribe = null;
    var stopWaiting = whenShell(shellEvents, function (shell) {
      var off = shell.on("game:progress", function (record) {
        if (typeof callback === "function") callback(record);
      });
      unsubscribe = typeof off === "function" ? off : null;
    });

    return function () {
      stopWaiting();
      if (unsubscribe) {
        var off = unsubscribe;
        unsubscribe = null;
        off();
      }
    };
  }

  // ---- Page globals ---------------------------------------------------------

  window.qvConfig = {
    apiBaseUrl: API_BASE,
    bypass: false,
    getHWID: function () {
      return callHost("GetHWID", []);
    },
    getApiBase: function () {
      return callHost("GetApiBase", []);
    },
    isBypass: function () {
      return Promise.resolve(false);
    },
  };

  window.qvGame = {
    ready: function () {
      return waitForHost(READY_TIMEOUT_MS).then(function () {
        return true;
      });
    },
    checkInstalled: function () {
      return callHost("CheckInstalled", []);
    },
    downloadInstall: function () {
      return callHost("DownloadInstall", []);
    },
    checkUpdates: function () {
      return callHost("CheckUpdates", []);
    },
    applyUpdates: function (updates) {
      return callHost("ApplyUpdates", [updates || []]);
    },
    cancelUpdate: function () {
      return callHost("CancelUpdate", []);
    },
    launch: function (options) {
      return callHost("Launch", [options || {}]);
    },
    openAuto: function () {
      return callHost("OpenAuto", []);
    },
    getConfig: function () {
      return callHost("GetConfig", []);
    },
    openDevtools: function (token) {
      return callHost("OpenDevtools", [token || ""]);
    },
    openDriveBrowser: function (url, saveAs) {
      return callHost("OpenDriveBrowser", [url, !!saveAs]);
    },
    closeDriveBrowsers: function () {
      return callHost("CloseDriveBrowsers", []);
    },
    reloadConfig: function () {
      return callHost("ReloadConfig", []);
    },
    debugConfig: function (token) {
      return callHost("DebugConfig", [token || ""]);
    },
    createUpdateIni: function (api, token) {
      return callHost("CreateUpdateIni", [api || "", token || ""]);
    },
    inspectUpdateIni: function (token) {
      return callHost("InspectUpdateIni", [token || ""]);
    },
    createUpdateManifest: function (sourceDir, outputFile) {
      return callHost("CreateUpdateManifest", [sourceDir || "", outputFile || ""]);
    },
    verifyRepair: function () {
      return callHost("VerifyRepair", []);
    },
    getDownloadCap: function () {
      return callHost("GetDownloadCap", []);
    },
    setDownloadCap: function (mbps) {
      return callHost("SetDownloadCap", [mbps == null ? 0 : mbps]);
    },
    onProgress: onProgress,
  };

  function goAdminLogin() {
    if (window.location.pathname === ADMIN_LOGIN_PATH) return;
    window.location.assign(ADMIN_LOGIN_PATH);
  }

  window.__qvGoAdminLogin = goAdminLogin;

  // ---- Hidden key sequence --------------------------------------------------

  // A usable key is one or more of a-z and 0-9 after trimming and
  // lower-casing; anything else cleans to "".
  function cleanKey(value) {
    var text = value == null ? "" : String(value).trim().toLowerCase();
    return /^[a-z0-9]+$/.test(text) ? text : "";
  }

  var activeKey = BUILTIN_ADMIN_KEY;
  var typed = "";
  var typedResetTimer = null;

  // The site settings may replace the key for this page load. Any failure
  // leaves the built-in key in force.
  function loadSiteKey() {
    if (typeof fetch !== "function") return;
    var url = API_BASE.replace(/\/$/, "") + "/web-setting";
    try {
      fetch(url, { cache: "no-store" })
        .then(function (response) {
          return response && response.ok ? response.json() : null;
        })
        .then(function (body) {
          var key = cleanKey(body && body.settings ? body.settings.admin_secure_key : "");
          if (key) activeKey = key;
        })
        .catch(function () {});
    } catch (ignored) {
      // fetch refused the request outright: keep the built-in key.
    }
  }

  // Typing into a field must not trigger the sequence, except in single-line
  // text and search fields, where the console's sign-in is still reachable.
  function typingElsewhere(element) {
    if (!element || !element.tagName) return false;
    var tag = element.tagName.toLowerCase();
    if (tag === "textarea" || tag === "select") return true;
    if (element.isContentEditable) return true;
    if (element.closest && element.closest('[contenteditable]:not([contenteditable="false"])')) return true;
    if (tag === "input") {
      var type = String(element.getAttribute("type") || "text").toLowerCase();
      return type !== "text" && type !== "search";
    }
    return false;
  }

  function onKeyDown(event) {
    if (typingElsewhere(document.activeElement)) return;
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (typeof event.key !== "string" || event.key.length !== 1) return;
    var ch = event.key.toLowerCase();
    if (!/^[a-z0-9]$/.test(ch)) return;

    var key = cleanKey(activeKey) || BUILTIN_ADMIN_KEY;
    typed = (typed + ch).slice(-key.length);
    if (typedResetTimer !== null) clearTimeout(typedResetTimer);
    typedResetTimer = setTimeout(function () {
      typed = "";
      typedResetTimer = null;
    }, KEY_GAP_MS);

    if (typed === key) {
      typed = "";
      event.preventDefault();
      event.stopPropagation();
      goAdminLogin();
    }
  }

  window.addEventListener("keydown", onKeyDown, true);
  loadSiteKey();

  waitForHost(READY_TIMEOUT_MS).catch(function (error) {
    console.warn("[Tavrin] Host bridge wait:", error && error.message);
  });
})();
