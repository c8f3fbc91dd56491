// Plays the cast of this page and stops at each stop, as the player does: a key stop
// waits for the key it names (Space always goes on), a commentary waits for any key. A
// wrong key beeps and flashes the screen. The web player parses the cast itself; the
// stops come from the exporter as a list of their own, with the time at which each goes
// on (behind the pause the cast makes for players that do not wait). The page's cast has
// no markers (the player would keep objects of its own for each): the page pauses the
// player at each stop's time itself.
(function () {
  "use strict";

  // The player shows every event up to and including the time it seeks to, so a seek to
  // a stop's time shows the stop's screen, and going on seeks to just before the time it
  // goes on at. Ticks are 55 ms apart, so this is well between them; the exporter puts
  // every event 1 ms late, so that nothing stands at 0.
  var before = 0.0005;
  // The timer that pauses at the next stop fires this early, and the seek forward to the
  // stop's time does the rest: no output after the stop is ever shown.
  var early = 0.04;

  var stage = document.getElementById("stage");
  var screen = document.getElementById("screen");
  var prompt = document.getElementById("prompt");
  var live = document.getElementById("live");
  var keyButton = document.getElementById("key");
  var transcript = document.getElementById("transcript");

  // The stops, kept small (a long tutorial has thousands): the times in typed arrays, one
  // string for each label however many stops share it, key texts and commentaries by stop.
  var count = 0, times, resumes, labels = [], keyTexts = [], commentaries = {};
  (function () {
    var element = document.getElementById("stops");
    // [{t: seconds, r: seconds it goes on at, l: label, k: the key's text, s: a commentary}]
    var list = JSON.parse(element.textContent);
    element.textContent = "";
    count = list.length;
    times = new Float64Array(count);
    resumes = new Float64Array(count);
    var shared = Object.create(null);
    for (var i = 0; i < count; i++) {
      var s = list[i];
      times[i] = s.t;
      resumes[i] = s.r;
      labels[i] = shared[s.l] || (shared[s.l] = s.l);
      keyTexts[i] = s.k;
      if (s.s) commentaries[i] = s.s;
    }
  })();

  // Stop `index` as one object, made when it is needed.
  function stopAt(index) {
    return { t: times[index], r: resumes[index], l: labels[index], k: keyTexts[index], s: commentaries[index] };
  }

  // Keys a browser keeps for itself and never hands to a page: such a stop says so at
  // once and takes Space or a tap instead.
  var browserKept = {
    "<Ctrl-W>": 1, "<Ctrl-T>": 1, "<Ctrl-N>": 1, "<Ctrl-Q>": 1, "<Ctrl-Tab>": 1, "<Alt-Tab>": 1,
    "<Alt-F4>": 1, "<Alt-Esc>": 1, "<Ctrl-PgUp>": 1, "<Ctrl-PgDn>": 1
  };

  // Names of keys as the status line shows them.
  var namedKeys = {
    ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
    Home: "Home", End: "End", PageUp: "PgUp", PageDown: "PgDn", Insert: "Ins", Delete: "Del",
    Pause: "Break", Cancel: "Break"
  };
  var ctrlNamed = { Left: 1, Right: 1, Up: 1, Down: 1, End: 1, Home: 1, PgUp: 1, PgDn: 1, Break: 1, Ins: 1, Del: 1 };
  var altNamed = { Left: 1, Right: 1, Up: 1, Down: 1, End: 1, Home: 1, PgUp: 1, PgDn: 1, Ins: 1, Del: 1 };
  var altCodes = {
    Minus: "<Alt ->", Equal: "<Alt =>", BracketLeft: "<Alt-[>", BracketRight: "<Alt-]>", Semicolon: "<Alt-;>",
    Quote: "<Alt-'>", Backquote: "<Alt-`>", Backslash: "<Alt-\\>", Comma: "<Alt-,>", Period: "<Alt-.>",
    Slash: "<Alt-/>", Backspace: "<Alt-BackSpace>", Enter: "<Alt-Enter>", Escape: "<Alt-Esc>", Tab: "<Alt-Tab>",
    NumpadMultiply: "<Alt-Pad*>", NumpadSubtract: "<Alt-Pad->", NumpadAdd: "<Alt-Pad+>",
    NumpadDivide: "<Alt-Pad/>", NumpadEnter: "<Alt-PadEnter>"
  };
  var ctrlCodes = {
    Tab: "<Ctrl-Tab>", Digit2: "<Ctrl-2>", NumpadMultiply: "<Ctrl-Pad*>", NumpadSubtract: "<Ctrl-Pad->",
    NumpadAdd: "<Ctrl-Pad+>", NumpadDivide: "<Ctrl-Pad/>", Numpad5: "<Ctrl-Pad5>"
  };
  var textKeys = { Enter: "\r", Tab: "\t", Backspace: "\b", Escape: "\x1b" };
  var modifierKeys = { Shift: 1, Control: 1, Alt: 1, AltGraph: 1, Meta: 1, CapsLock: 1, NumLock: 1, ScrollLock: 1, OS: 1 };

  // The text a key types, as the PC's keyboard gives it: Ctrl with a letter is its
  // control character. null for a key without one (function keys, Alt with a key).
  function keyText(ev) {
    if (ev.altKey) return null;
    if (ev.key === "Tab" && ev.shiftKey) return null;
    if (ev.ctrlKey) {
      var m = /^Key([A-Z])$/.exec(ev.code);
      if (m) return String.fromCharCode(m[1].charCodeAt(0) - 64);
      if (ev.key === "Tab") return null;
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
    if (ev.key === "Tab" && ev.shiftKey && !ev.ctrlKey && !ev.altKey) return "<Shift-Tab>";
    if (ev.code === "Numpad5" && !ev.ctrlKey && !ev.altKey && ev.key !== "5") return "<Pad5>";
    var n = namedKeys[ev.key];
    if (n) {
      if (ev.altKey && altNamed[n]) return "<Alt-" + n + ">";
      if (ev.ctrlKey && ctrlNamed[n]) return "<Ctrl-" + n + ">";
      return n === "Break" ? null : "<" + n + ">";
    }
    if (ev.altKey) {
      var letter = /^Key([A-Z])$/.exec(ev.code);
      if (letter) return "<Alt-" + letter[1] + ">";
      var digit = /^Digit([0-9])$/.exec(ev.code);
      if (digit) return "<Alt-" + digit[1] + ">";
      return altCodes[ev.code] || null;
    }
    if (ev.ctrlKey) return ctrlCodes[ev.code] || null;
    return null;
  }

  function plainSpace(ev) {
    return ev.key === " " && !ev.ctrlKey && !ev.altKey && !ev.metaKey;
  }

  // Keys that stay the browser's unless a stop waits for them: zoom, find, full screen,
  // copy, Tab between the page's controls.
  function browserKey(ev) {
    return ev.ctrlKey || ev.altKey || ev.metaKey || /^F[0-9]+$/.test(ev.key) || ev.key === "Tab";
  }

  // Whether the key pressed ends this stop: a key with text is matched by its text alone,
  // one without by its name; Space always; a commentary takes any key of its own.
  function ends(stop, ev) {
    if (plainSpace(ev)) return true;
    if (stop.l === "commentary") return !browserKey(ev);
    if (stop.l === "<Space?>") return false;
    if (stop.k !== undefined) return keyText(ev) === stop.k;
    return keyName(ev) === stop.l;
  }

  function stopText(stop) {
    if (stop.l === "commentary") return stop.s || "(a commentary)";
    return "Press " + stop.l;
  }

  // The transcript: every stop in order, numbered as vkplay counts them, each a link. It
  // is built a part at a time once the player runs, so that a long tutorial's thousands of
  // stops do not hold up the screen.
  var built = 0;  // stops in the transcript so far
  var markedIndex = -1;
  function buildTranscript(from) {
    var part = document.createDocumentFragment();
    var end = Math.min(count, from + 500);
    for (var i = from; i < end; i++) {
      var item = document.createElement("li");
      var link = document.createElement("a");
      link.href = "#stop-" + (i + 1);
      link.textContent = stopText(stopAt(i));
      if (labels[i] === "commentary") item.className = "commentary";
      item.appendChild(link);
      part.appendChild(item);
    }
    transcript.appendChild(part);
    built = end;
    if (markedIndex >= from && markedIndex < end) mark(markedIndex);
    if (end < count) setTimeout(function () { buildTranscript(end); }, 0);
  }

  var player = null;
  var waiting = -1;   // the stop waited at, or -1 while playing
  var passed = -1;    // the last stop reached
  var next = 0;       // while playing: the stop it pauses at
  var run = 0;        // counts the plays, so that the timer of an earlier one does nothing
  var ended = false;
  var marked = null;

  function mark(index) {
    markedIndex = index;
    if (marked) {
      marked.classList.remove("current");
      marked.removeAttribute("aria-current");
    }
    marked = index >= 0 && index < built ? transcript.children[index].firstChild : null;
    if (marked) {
      marked.classList.add("current");
      marked.setAttribute("aria-current", "step");
      showInTranscript(marked);
    }
  }

  // Scrolls the transcript's own box, never the page (the screen stays in view on a phone)
  // and without taking the focus.
  function showInTranscript(link) {
    var box = transcript.getBoundingClientRect();
    var item = link.getBoundingClientRect();
    if (item.top >= box.top && item.bottom <= box.bottom) return;
    transcript.scrollTop += item.top - box.top - (transcript.clientHeight - item.height) / 2;
  }

  // What to do now: on the screen, and once, briefly, for a screen reader.
  function say(visible, spoken, button) {
    prompt.textContent = visible;
    prompt.className = button ? "" : "playing";
    if (spoken !== null) live.textContent = spoken;
    keyButton.disabled = !button;
    keyButton.textContent = button || "\u00a0";
  }

  function atStop(index) {
    var stop = stopAt(index);
    waiting = index;
    passed = index;
    screen.dataset.stop = String(index);
    mark(index);
    try {
      history.replaceState(null, "", "#stop-" + (index + 1));
    } catch (e) {
      // An address that cannot change (a sandboxed frame): the stop still works.
    }
    if (stop.l === "commentary") {
      say("Press a key or tap to go on", stop.s || "A commentary: press Space to go on", "Go on");
    } else if (browserKept[stop.l]) {
      say("Press " + stop.l + ": the browser keeps that key for itself, so press Space or tap " + stop.l,
          "Press " + stop.l + ". The browser keeps that key: press Space instead", stop.l);
    } else {
      say("Press " + stop.l, "Press " + stop.l, stop.l);
    }
  }

  function playing() {
    waiting = -1;
    delete screen.dataset.stop;
    say("Playing...", null, null);
  }

  // The clock is watched only once the player really plays (a pause while it is still
  // starting can leave its screen blank).
  var playingNow = false;
  var watchWhenPlaying = 0;
  function watchOnceItPlays(mine) {
    if (playingNow) {
      watch(mine);
    } else {
      watchWhenPlaying = mine;
    }
  }

  // Plays from `from` seconds on until stop `index` (to the end when there is none).
  // The first time, the player is still to load its cast: it seeks without a pause first.
  var started = false;
  function playFrom(from, index) {
    var mine = ++run;
    ended = false;
    next = index;
    playing();
    var paused = started ? Promise.resolve(player.pause()) : Promise.resolve();
    started = true;
    // A stop as near as the timer's lead: there at once, without playing.
    if (index < count && times[index] <= from + early) {
      paused
        .then(function () { return player.seek(times[index]); })
        .then(function () { if (mine === run) atStop(index); });
      return;
    }
    paused
      .then(function () { return player.seek(from); })
      .then(function () { return player.play(); })
      .then(function () { if (mine === run && index < count) watchOnceItPlays(mine); });
  }

  // Waits until the player is close to the next stop's time, then stops there.
  function watch(mine) {
    if (mine !== run) return;
    var now = player.getCurrentTime();
    var left = times[next] - (typeof now === "number" ? now : 0);
    if (left > early) {
      setTimeout(function () { watch(mine); }, (left - early) * 1000);
      return;
    }
    var index = next;
    Promise.resolve(player.pause())
      .then(function () {
        // Late beyond the stop's quiet pause, the player has shown what comes after it.
        var at = player.getCurrentTime();
        var over = at > times[index] + before && at >= resumes[index];
        return at < times[index] || over ? player.seek(times[index]) : null;
      })
      .then(function () { if (mine === run) atStop(index); });
  }

  // The learner passes the stop: what is left of its pause is skipped.
  function pass() {
    var index = waiting;
    playFrom(Math.max(resumes[index] - before, times[index]), index + 1);
  }

  function onEnded() {
    var mine = ++run;
    if (waiting < 0 && next < count) {
      // Played past a stop (the timer came late, and the stop had no pause after it).
      var index = next;
      Promise.resolve(player.seek(times[index])).then(function () { if (mine === run) atStop(index); });
      return;
    }
    ended = true;
    waiting = -1;
    screen.dataset.stop = "end";
    mark(-1);
    say("The end. Press Space or tap to play it again.", "The end. Press Space to play it again", "Play again");
  }

  // Goes to stop `index` at once, or plays from the very start when index is -1.
  function playTo(index) {
    if (index < 0) {
      playFrom(0, 0);
    } else {
      playFrom(times[index], index);
    }
  }

  function stopFromAddress() {
    var m = /^#stop-([0-9]+)$/.exec(location.hash);
    if (!m) return -1;
    var n = Number(m[1]);
    return n >= 1 && n <= count ? n - 1 : -1;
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

  // The key button, a tap on a commentary, Space at the end: the learner goes on.
  function goOn() {
    if (waiting >= 0) {
      pass();
    } else if (ended) {
      playTo(-1);
    }
  }

  window.addEventListener("keydown", function (ev) {
    if (modifierKeys[ev.key]) return;
    var target = ev.target;
    var onControl = target && (target.tagName === "BUTTON" || target.tagName === "A");
    // A focused control takes its own Enter and Space.
    if (onControl && (ev.key === "Enter" || ev.key === " ")) return;
    if (waiting < 0) {
      if (ended && plainSpace(ev)) {
        ev.preventDefault();
        playTo(-1);
      }
      return;
    }
    var stop = stopAt(waiting);
    if (ends(stop, ev)) {
      // The stop's key is the page's, even where the browser would have used it.
      ev.preventDefault();
      ev.stopPropagation();
      pass();
      return;
    }
    if (browserKey(ev)) return;
    ev.preventDefault();
    ev.stopPropagation();
    beep();
  }, true);

  keyButton.addEventListener("click", goOn);
  stage.addEventListener("click", function () {
    stage.focus();
    if ((waiting >= 0 && labels[waiting] === "commentary") || ended) goOn();
  });
  document.getElementById("restart").addEventListener("click", function () {
    playTo(-1);
  });
  document.getElementById("back").addEventListener("click", function () {
    var from = waiting >= 0 ? waiting : ended ? count : passed + 1;
    playTo(from - 1);
  });
  transcript.addEventListener("click", function (ev) {
    var link = ev.target.closest ? ev.target.closest("a") : null;
    if (!link) return;
    ev.preventDefault();
    var m = /^#stop-([0-9]+)$/.exec(link.getAttribute("href"));
    var index = m ? Number(m[1]) - 1 : -1;
    if (index >= 0) playTo(index);
  });
  window.addEventListener("hashchange", function () {
    var index = stopFromAddress();
    if (index >= 0 && index !== waiting) playTo(index);
  });

  var castElement = document.getElementById("cast");
  var start = stopFromAddress();
  // A first stop within a second of the start is gone to at once: a pause so soon after
  // the player starts can leave its screen blank.
  if (start < 0 && count && times[0] <= 1) start = 0;
  player = AsciinemaPlayer.create({ data: castElement.textContent }, screen, {
    autoPlay: start < 0,
    controls: false,
    fit: "width",
    terminalFontFamily: '"vkedit cp437", "DejaVu Sans Mono", monospace'
  });
  // The player holds the cast now; the page's copy is not needed again.
  castElement.textContent = "";
  player.addEventListener("ended", onEnded);
  player.addEventListener("playing", function () {
    playingNow = true;
    var mine = watchWhenPlaying;
    watchWhenPlaying = 0;
    if (mine) watch(mine);
  });
  player.addEventListener("pause", function () { playingNow = false; });
  setTimeout(function () { buildTranscript(0); }, 0);
  if (start >= 0) {
    playTo(start);
  } else {
    // The player starts itself, from the start, towards the first stop.
    started = true;
    next = 0;
    playing();
    if (count) watchOnceItPlays(++run);
    if (!count) say("Playing (this tutorial has no stops)...", null, null);
  }
})();
