(function () {
  if (window.__tavrinShell) return;
  var names = __NAMES__;
  var scriptEvent = __SCRIPT_EVENT__;
  function call(name, args) {
    return fetch("/__shell/call", {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ name: String(name), args: Array.isArray(args) ? args : [] })
    }).then(function (res) {
      return res.text().then(function (text) {
        var answer;
        try { answer = JSON.parse(text); } catch (e) {
          throw new Error(text || ("HTTP " + res.status));
        }
        if (answer && typeof answer === "object" && "error" in answer) throw new Error(String(answer.error));
        if (!res.ok) throw new Error("HTTP " + res.status);
        return answer && typeof answer === "object" && "result" in answer ? answer.result : null;
      });
    });
  }
  var bound = {};
  names.forEach(function (name) {
    bound[name] = function () { return call(name, Array.prototype.slice.call(arguments)); };
  });
  var callbacks = {};
  var source = null;
  function deliver(name, event) {
    var payload;
    try { payload = JSON.parse(event.data); } catch (e) { return; }
    (callbacks[name] || []).slice().forEach(function (cb) {
      try { cb(payload); } catch (e) { setTimeout(function () { throw e; }); }
    });
  }
  function listen(name) {
    if (source && !callbacks[name]) {
      source.addEventListener(name, function (event) { deliver(name, event); });
    }
    if (!callbacks[name]) callbacks[name] = [];
  }
  function on(name, cb) {
    name = String(name);
    listen(name);
    var entry = function (payload) { cb(payload); };
    callbacks[name].push(entry);
    return function () {
      var list = callbacks[name], i = list.indexOf(entry);
      if (i >= 0) list.splice(i, 1);
    };
  }
  if (typeof EventSource === "function") {
    source = new EventSource("/__shell/events");
    source.addEventListener(scriptEvent, function (event) {
      var script;
      try { script = JSON.parse(event.data); } catch (e) { return; }
      if (typeof script !== "string") return;
      try { (0, eval)(script); } catch (e) { setTimeout(function () { throw e; }); }
    });
  }
  window.__tavrinShell = { bound: bound, call: call, on: on };
  // Scripts that ran before this one (the bridge script) wait for this event
  // instead of looking for the runtime again and again.
  window.dispatchEvent(new Event("tavrin:shell-ready"));
})();
