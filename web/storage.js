// Persistent storage for the web build, linked in with --pre-js (cmake/web.cmake).
//
// /data is an IndexedDB-backed file system (IDBFS): before main() runs it is filled from the
// page's IndexedDB, so the game's store finds the files it saved in an earlier visit. Writes
// land in memory first; after saving, the game calls Module.innerlineSyncStorage() (through
// EM_ASM) to copy them to IndexedDB. If the browser refuses storage (some private modes), the
// error is logged and the game runs with an empty /data, as with an unreadable store.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('innerline-storage');
  FS.syncfs(true, function (err) {
    if (err) console.error('STORE: could not read the browser storage:', err);
    removeRunDependency('innerline-storage');
  });
});

// Copies /data to IndexedDB. Calls made while a copy runs are folded into one more copy after
// it, because IDBFS does not allow two at once. `done(err)` is optional.
(function () {
  var running = false;
  var waiting = [];
  function run(callbacks) {
    running = true;
    FS.syncfs(false, function (err) {
      if (err) console.error('STORE: could not write the browser storage:', err);
      running = false;
      callbacks.forEach(function (cb) { cb(err || null); });
      if (waiting.length) {
        var next = waiting;
        waiting = [];
        run(next);
      }
    });
  }
  Module['innerlineSyncStorage'] = function (done) {
    var cb = typeof done === 'function' ? done : function () {};
    if (running) waiting.push(cb);
    else run([cb]);
  };
  // True while a copy runs or waits: what was saved is not yet in IndexedDB.
  Module['innerlineStorageBusy'] = function () {
    return running || waiting.length > 0;
  };
})();
