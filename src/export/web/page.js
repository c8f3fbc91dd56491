// Plays the cast of this page and stops at each of its markers, as the player does at a
// stop: a key marker waits for the key it names (Space always goes on), a commentary
// waits for any key. A wrong key beeps and flashes the screen.
(function () {
  "use strict";

  // Every event is handed to the web player this much later than the cast says, so that
  // nothing stands at time 0: the player, seeking to a time, shows all events up to and
  // including it, and a stop at 0 could not be played again from its start.
  var lead = 0.001;
  // Going back to a stop seeks to just before it and plays into it, which stops there
  // with the screen the stop shows. Ticks are 55 ms apart, so this is well between them.
  var before = 0.0005;

  var screen = document.getElementById("screen");
  var prompt = document.getElementById("prompt");

  // The cast's events with times since the start (v3 gives intervals).
  function readCast(text) {
    var lines = text.split("\n").filter(function (l) {
      return l.trim() !== "" && l.charAt(0) !== "#";
    });
    var header = JSON.parse(lines[0]);
    var time = 0;
    var events = lines.slice(1).map(function (l) {
      var e = JSON.parse(l);
      time = header.version === 3 ? time + e[0] : e[0];
      return [time, e[1], e[2]];
    });
    var term = header.version === 3 ? header.term : { cols: header.width, rows: header.height, theme: header.theme };
    return { title: header.title, cols: term.cols, rows: term.rows, theme: term.theme, events: events };
  }

  var cast = readCast(document.getElementById("cast").textContent);

  // A stop for each marker: its label and the text of the key that follows it, if any.
  var stops = [];
  cast.events.forEach(function (e, i) {
    if (e[1] !== "m") return;
    var next = cast.events[i + 1];
    var text = next && next[1] === "i" && next[0] === e[0] ? next[2] : null;
    stops.push({ time: e[0], label: e[2], text: text });
  });

  function playerCast() {
    var header = { version: 2, width: cast.cols, height: cast.rows, title: cast.title };
    if (cast.theme) header.theme = cast.theme;
    var lines = [JSON.stringify(header)];
    cast.events.forEach(function (e) {
      lines.push(JSON.stringify([e[0] + lead, e[1], e[2]]));
    });
    return lines.join("\n") + "\n";
  }

  // Names of keys as the status line shows them.
  var namedKeys = {
    ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
    Home: "Home", End: "End", PageUp: "PgUp", PageDown: "PgDn", Insert: "Ins", Delete: "Del",
    Pause: "Break", Cancel: "Break"
  };
  var ctrlNamed = { Left: 1, Right: 1, Up: 1, Down: 1, End: 1, Home: 1, PgUp: 1, PgDn: 1, Break: 1 };
  var textKeys = { Enter: "\r", Tab: "\t", Backspace: "\b", Escape: "\x1b" };
  var modifierKeys = { Shift: 1, Control: 1, Alt: 1, AltGraph: 1, Meta: 1, CapsLock: 1, NumLock: 1, ScrollLock: 1, OS: 1 };

  // The text a key types, as the PC's keyboard gives it: Ctrl with a letter is its
  // control character. null for a key without one (function keys, Alt with a key).
  function keyText(ev) {
    if (ev.altKey) return null;
    if (ev.ctrlKey) {
      var m = /^Key([A-Z])$/.exec(ev.code);
      if (m) return String.fromCharCode(m[1].charCodeAt(0) - 64);
      if (ev.key in textKeys) return textKeys[ev.key];
      return null;
    }
    if (ev.key in textKeys) return textKeys[ev.key];
    return ev.key.length === 1 || /^[\uD800-\uDBFF][\uDC00-\uDFFF]$/.test(ev.key) ? ev.key : null;
  }

  // The status line's name of a key that types no text: "<F1>", "<Shift-F1>", "<Alt-X>".
  function keyName(ev) {
    var f = /^F([0-9]+)$/.exec(ev.key);
    if (f) {
      var prefix = ev.altKey ? "Alt-" : ev.ctrlKey ? "Ctrl-" : ev.shiftKey ? "Shift-" : "";
      return "<" + prefix + ev.key + ">";
    }
    var n = namedKeys[ev.key];
    if (n) {
      if (ev.ctrlKey && ctrlNamed[n]) return "<Ctrl-" + n + ">";
      return n === "Break" ? null : "<" + n + ">";
    }
    if (ev.altKey) {
      var letter = /^Key([A-Z])$/.exec(ev.code);
      if (letter) return "<Alt-" + letter[1] + ">";
      var digit = /^Digit([0-9])$/.exec(ev.code);
      if (digit) return "<Alt-" + digit[1] + ">";
      if (ev.code === "Minus") return "<Alt ->";
      if (ev.code === "Equal") return "<Alt =>";
    }
    return null;
  }

  // Whether the key pressed ends this stop: a key with text is matched by its text alone,
  // one without by its name; Space always; a commentary takes any key.
  function ends(stop, ev) {
    if (ev.key === " " && !ev.ctrlKey && !ev.altKey) return true;
    if (stop.label === "commentary") return true;
    if (stop.label === "<Space?>") return false;
    if (stop.text !== null) return keyText(ev) === stop.text;
    return keyName(ev) === stop.label;
  }

  var player = null;
  var waiting = -1;   // the stop waited at, or -1 while playing
  var passed = -1;    // the last stop reached
  var goal = 0;       // going back: markers before this one are played through
  var ended = false;

  function show(text, playing) {
    prompt.textContent = text;
    prompt.className = playing ? "playing" : "";
  }

  function atStop(index) {
    var stop = stops[index];
    waiting = index;
    passed = index;
    screen.dataset.stop = String(index);
    show(stop.label === "commentary" ? "Press a key to go on" : "Press " + stop.label, false);
  }

  function go() {
    waiting = -1;
    delete screen.dataset.stop;
    show("Playing...", true);
    player.play();
  }

  function onMarker(m) {
    if (m.index < goal) {
      // Markers at one time pause one after another; play through to the one asked for.
      setTimeout(function () { player.play(); }, 0);
      return;
    }
    goal = 0;
    atStop(m.index);
  }

  function onEnded() {
    ended = true;
    waiting = -1;
    screen.dataset.stop = "end";
    show("The end. Restart to see it again.", false);
  }

  // Plays from the start into stop `index` (or from the very start when index is -1).
  function playTo(index) {
    ended = false;
    waiting = -1;
    goal = index < 0 ? 0 : index;
    delete screen.dataset.stop;
    show("Playing...", true);
    var at = index < 0 ? 0 : stops[index].time + lead - before;
    Promise.resolve(player.pause())
      .then(function () { return player.seek(at); })
      .then(function () { return player.play(); });
  }

  var audio = null;
  function beep() {
    try {
      audio = audio || new (window.AudioContext || window.webkitAudioContext)();
      var osc = audio.createOscillator();
      var gain = audio.createGain();
      osc.frequency.value = 880;
      gain.gain.value = 0.1;
      osc.connect(gain);
      gain.connect(audio.destination);
      osc.start();
      osc.stop(audio.currentTime + 0.12);
    } catch (e) {
      // No sound here; the flash still shows.
    }
    screen.classList.add("wrong");
    setTimeout(function () { screen.classList.remove("wrong"); }, 200);
  }

  // Keys go to the page, never to the player's own shortcuts.
  window.addEventListener("keydown", function (ev) {
    if (ev.target && ev.target.tagName === "BUTTON" && (ev.key === "Enter" || ev.key === " ") && waiting < 0) return;
    ev.stopPropagation();
    if (modifierKeys[ev.key]) return;
    ev.preventDefault();
    if (waiting < 0) return;
    if (ends(stops[waiting], ev)) {
      go();
    } else {
      beep();
    }
  }, true);

  document.getElementById("restart").addEventListener("click", function (ev) {
    ev.currentTarget.blur();
    playTo(-1);
  });
  document.getElementById("back").addEventListener("click", function (ev) {
    ev.currentTarget.blur();
    var from = waiting >= 0 ? waiting : ended ? stops.length : passed + 1;
    playTo(from - 1);
  });

  player = AsciinemaPlayer.create({ data: playerCast() }, screen, {
    cols: cast.cols,
    rows: cast.rows,
    autoPlay: true,
    pauseOnMarkers: true,
    controls: false,
    fit: "width",
    terminalFontFamily: '"vkedit cp437", "DejaVu Sans Mono", monospace'
  });
  player.addEventListener("marker", onMarker);
  player.addEventListener("ended", onEnded);
  show(stops.length ? "Playing..." : "Playing (this tutorial has no stops)...", true);
})();
