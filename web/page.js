// The page's half of the browser backend (platform/web/browser.cpp): it draws
// the 80 x 25 cells on a canvas, turns keys, buttons and taps into the
// program's keys, keeps the working folder in the browser's storage, hands
// the file buttons' files to the program and offers the program's files as
// downloads. Nothing here knows the program's rules: files are read,
// checked and written by the program's own code.
//
// For tests: window.radlot.ready resolves when the first screen is drawn,
// window.radlot.screen() gives the 25 lines as shown, 80 characters each, and
// window.radlot.textSize() the size of the screen's text in CSS px.
// The week's panel (#week-text) is plain text in the page.
'use strict';

(function () {
  const COLUMNS = 80;
  const LINES = 25;
  // The 16 colours of the PC's text mode, by attribute value.
  const PALETTE = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  // What the page gives for a key that is no character: this bit and the
  // scan code (as the backend reads it). The program uses F1 to F4 alone, and
  // no Tab: the other function keys and Tab stay the browser's.
  const SCAN = 0x10000000;
  const KEYS = {
    F1: SCAN | 59, F2: SCAN | 60, F3: SCAN | 61, F4: SCAN | 62,
    Home: SCAN | 71, ArrowUp: SCAN | 72, PageUp: SCAN | 73, ArrowLeft: SCAN | 75,
    ArrowRight: SCAN | 77, End: SCAN | 79, ArrowDown: SCAN | 80, PageDown: SCAN | 81,
    Insert: SCAN | 82, Delete: SCAN | 83,
    Escape: 27, Enter: 13, Backspace: 8,
  };
  const MAX_KEYS = 32;  // typed ahead, as a keyboard buffer holds
  // The lines of the box characters 0xB3 .. 0xDA: up, down, left, right, each
  // 0 (none), 1 (single) or 2 (double).
  const BOX = [
    [1, 1, 0, 0], [1, 1, 1, 0], [1, 1, 2, 0], [2, 2, 1, 0], [0, 2, 1, 0], [0, 1, 2, 0], [2, 2, 2, 0],
    [2, 2, 0, 0], [0, 2, 2, 0], [2, 0, 2, 0], [2, 0, 1, 0], [1, 0, 2, 0], [0, 1, 1, 0], [1, 0, 0, 1],
    [1, 0, 1, 1], [0, 1, 1, 1], [1, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 1], [1, 1, 0, 2], [2, 2, 0, 1],
    [2, 0, 0, 2], [0, 2, 0, 2], [2, 0, 2, 2], [0, 2, 2, 2], [2, 2, 0, 2], [0, 0, 2, 2], [2, 2, 2, 2],
    [1, 0, 2, 2], [2, 0, 1, 1], [0, 1, 2, 2], [0, 2, 1, 1], [2, 0, 0, 1], [1, 0, 0, 2], [0, 1, 0, 2],
    [0, 2, 0, 1], [2, 2, 1, 1], [1, 1, 2, 2], [1, 0, 1, 0], [0, 1, 0, 1],
  ];

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const ctx = canvas.getContext('2d', { alpha: false });

  let glyphs = null;  // Unicode of each code page 437 byte
  let shown = new Uint8Array(COLUMNS * LINES * 2);  // (character, attribute) as drawn
  let cursor = { x: 1, y: 1, visible: false, top: 6, bottom: 7 };
  let cursorOn = true;
  let cell = { w: 8, h: 16, font: '' };
  let drawnOnce = false;
  let markReady = null;
  let finished = false;  // the program's run is over
  const ready = new Promise((resolve) => { markReady = resolve; });

  // ---- drawing ----

  // ---- the size of the screen ----
  //
  // Two sizes of a cell: the whole screen in the window, and the smallest with
  // text of at least MIN_TEXT CSS px. On a window too narrow for the second
  // (a phone upright), the screen is drawn at the readable size in a view
  // that pans (a swipe, or by itself to the cursor and to what a key
  // changed), unless the user asks for the whole screen. A low, wide window
  // (a phone on its side) gets the screen at its full height, the keys
  // beside it. The window's size is that of the visual viewport and of
  // documentElement.clientWidth: innerWidth grows with content that
  // overflows.

  const MIN_TEXT = 12;
  const SIDE_PANEL = 188;  // four key buttons of 44 px and their gaps
  const FAMILY = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, "Courier New", monospace';
  let wholeScreen = false;  // the user's choice: the whole screen, however small
  let lastSize = null;

  function windowSize() {
    const de = document.documentElement;
    const vv = window.visualViewport;
    const width = de.clientWidth;
    let height = de.clientHeight;
    if (vv) height = Math.min(height, Math.round(vv.height * vv.scale));
    // The phone's own keyboard takes the lower part of the window while the
    // field is in use: the screen keeps its size.
    if (lastSize && lastSize.width === width && document.activeElement === $('typing'))
      height = Math.max(height, lastSize.height);
    lastSize = { width, height };
    return lastSize;
  }

  // The text's size in device px in a cell w device px wide (2 w high).
  function fontSize(w) {
    let size = Math.round(2 * w * 0.8);
    ctx.font = size + 'px ' + FAMILY;
    const wide = ctx.measureText('\u2588MW').width / 3;
    if (wide > w) size = Math.floor((size * w) / wide);
    return size;
  }

  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const win = windowSize();
    const side = win.width > win.height && win.height < 560;
    document.body.classList.toggle('side', side);
    const panel = $('panel');
    const view = $('view');
    let room;  // CSS px across for the screen's view
    let whole;  // device px across a cell: the whole screen
    let usual;  // and as drawn unless the whole screen is asked for
    if (side) {
      const height = win.height - 6;
      room = win.width - 6 - 4 - SIDE_PANEL;
      whole = Math.floor(Math.min(room / COLUMNS, height / LINES / 2) * dpr);
      usual = Math.max(whole, Math.floor((height / LINES / 2) * dpr));
    } else {
      panel.style.width = '';
      panel.style.maxHeight = '';
      room = win.width - 16;
      const below = panel.offsetHeight + 8 + 16;
      whole = Math.floor(Math.min(room / COLUMNS, (win.height - below) / LINES / 2) * dpr);
      usual = Math.max(whole, 2);
      while (fontSize(usual) < MIN_TEXT * dpr) ++usual;
    }
    whole = Math.max(2, whole);
    const w = wholeScreen ? whole : usual;
    cell = { w, h: 2 * w, font: fontSize(w) + 'px ' + FAMILY };
    canvas.width = COLUMNS * cell.w;
    canvas.height = LINES * cell.h;
    const width = canvas.width / dpr;
    canvas.style.width = width + 'px';
    canvas.style.height = canvas.height / dpr + 'px';
    view.style.width = Math.min(Math.ceil(width), Math.floor(room)) + 'px';
    if (side) {
      panel.style.width = win.width - 6 - 4 - Math.min(Math.ceil(width), Math.floor(room)) + 'px';
      panel.style.maxHeight = win.height - 6 + 'px';
    }
    const choice = usual > whole;
    $('phone-bar').hidden = !choice;
    $('turn-hint').hidden = side || wholeScreen;
    $('whole').textContent = wholeScreen ? 'Läsbar text' : 'Hela skärmen';
    $('whole').setAttribute('aria-pressed', wholeScreen ? 'true' : 'false');
    fitTextCopy(dpr);
    drawAll();
    follow(null);
  }

  $('whole').addEventListener('click', () => {
    wholeScreen = !wholeScreen;
    fit();
    focusScreen();
  });

  function drawAll() {
    for (let y = 0; y < LINES; ++y) for (let x = 0; x < COLUMNS; ++x) drawCell(x, y);
  }

  function lines(px, py, w, h, kinds, fg) {
    // (No destructuring here: the build's JavaScript minifier loses it.)
    const up = kinds[0];
    const down = kinds[1];
    const left = kinds[2];
    const right = kinds[3];
    const t = Math.max(1, Math.round(w / 8));  // line width
    const g = Math.max(t + 1, Math.round(w / 4));  // half the gap of a double line
    const cx = px + Math.floor(w / 2) - Math.floor(t / 2);
    const cy = py + Math.floor(h / 2) - Math.floor(t / 2);
    ctx.fillStyle = fg;
    const offs = (k) => (k === 2 ? [-g, g] : k === 1 ? [0] : []);
    // Where a rail that runs toward the middle stops: at the near rail of a
    // line across it on its side, else through to the far side of one
    // across it, else in the middle.
    const stop = (side, across1, across2, straight) => {
      const near = side < 0 ? across1 : across2;
      const far = side < 0 ? across2 : across1;
      if (near) return near === 2 ? side * g : 0;
      if (straight) return 0;
      if (far) return far === 2 ? -side * g : 0;
      return 0;
    };
    for (const o of offs(up)) {
      const end = cy + (up === 2 ? stop(Math.sign(o), left, right, down) : 0);
      ctx.fillRect(cx + o, py, t, end - py + t);
    }
    for (const o of offs(down)) {
      const start = cy + (down === 2 ? -stop(Math.sign(o), left, right, up) : 0);
      ctx.fillRect(cx + o, start, t, py + h - start);
    }
    for (const o of offs(left)) {
      const end = cx + (left === 2 ? stop(Math.sign(o), up, down, right) : 0);
      ctx.fillRect(px, cy + o, end - px + t, t);
    }
    for (const o of offs(right)) {
      const start = cx + (right === 2 ? -stop(Math.sign(o), up, down, left) : 0);
      ctx.fillRect(start, cy + o, px + w - start, t);
    }
  }

  // Blocks and shades are drawn as areas, so that they meet their
  // neighbours; box characters as lines.
  function drawShape(ch, px, py, w, h, fg) {
    ctx.fillStyle = fg;
    switch (ch) {
      case 0xb0: case 0xb1: case 0xb2:
        ctx.globalAlpha = ch === 0xb0 ? 0.25 : ch === 0xb1 ? 0.5 : 0.75;
        ctx.fillRect(px, py, w, h);
        ctx.globalAlpha = 1;
        return true;
      case 0xdb: ctx.fillRect(px, py, w, h); return true;
      case 0xdc: ctx.fillRect(px, py + h / 2, w, h / 2); return true;
      case 0xdd: ctx.fillRect(px, py, w / 2, h); return true;
      case 0xde: ctx.fillRect(px + w / 2, py, w - w / 2, h); return true;
      case 0xdf: ctx.fillRect(px, py, w, h / 2); return true;
      default:
        if (ch >= 0xb3 && ch <= 0xda) {
          lines(px, py, w, h, BOX[ch - 0xb3], fg);
          return true;
        }
        return false;
    }
  }

  function drawCell(x, y) {
    const i = (y * COLUMNS + x) * 2;
    const ch = shown[i];
    const attr = shown[i + 1];
    // The blink bit shows nothing, as in the terminal.
    const fg = PALETTE[attr & 0x0f];
    const bg = PALETTE[(attr >> 4) & 0x07];
    const px = x * cell.w;
    const py = y * cell.h;
    ctx.fillStyle = bg;
    ctx.fillRect(px, py, cell.w, cell.h);
    if (!drawShape(ch, px, py, cell.w, cell.h, fg)) {
      const text = glyphs ? String.fromCharCode(glyphs[ch]) : String.fromCharCode(ch);
      if (text !== ' ' && text !== '\u00a0') {
        ctx.fillStyle = fg;
        ctx.font = cell.font;
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.save();
        ctx.beginPath();
        ctx.rect(px, py, cell.w, cell.h);
        ctx.clip();
        ctx.fillText(text, px + cell.w / 2, py + cell.h / 2 + 1);
        ctx.restore();
      }
    }
    if (cursor.visible && cursorOn && x === cursor.x - 1 && y === cursor.y - 1) {
      // The cursor's shape: scan lines top .. bottom of eight.
      const top = Math.min(cursor.top & 0x1f, 7);
      const bottom = Math.min(cursor.bottom & 0x1f, 7);
      ctx.fillStyle = fg;
      ctx.fillRect(px, py + (cell.h * top) / 8, cell.w, (cell.h * (bottom - top + 1)) / 8);
    }
  }

  // The page's own line on the screen, before the program's first screen.
  function showWaiting(text) {
    if (drawnOnce) return;
    note(text);
    const from = Math.floor((COLUMNS - text.length) / 2);
    for (let i = 0; i < text.length; ++i) {
      const at = (12 * COLUMNS + from + i) * 2;
      const c = text.charCodeAt(i);
      const code = c >= 0x20 && c < 0x7f ? c : glyphs ? glyphs.indexOf(c, 0x80) : -1;
      shown[at] = code >= 0 ? code : 0x3f;
      shown[at + 1] = 0x07;
    }
    drawAll();
    updateTextCopy(new Set([12]));
  }

  function drawCursorCell() {
    if (cursor.x >= 1 && cursor.x <= COLUMNS && cursor.y >= 1 && cursor.y <= LINES)
      drawCell(cursor.x - 1, cursor.y - 1);
  }

  // ---- keys ----

  const keys = [];
  let waiter = null;  // {resolve, wake}: the program waits for a key
  const requests = [];

  function pushKey(code) {
    if (finished) return;
    note('');  // a note tells how the last request went: a key is the next
    followNext = true;
    if (waiter) {
      const w = waiter;
      waiter = null;
      w.resolve(code);
      return;
    }
    if (keys.length < MAX_KEYS) keys.push(code);
  }

  function keyOfEvent(e) {
    if (e.isComposing || e.metaKey) return -1;
    if (Object.prototype.hasOwnProperty.call(KEYS, e.key) && !e.ctrlKey && !e.altKey) return KEYS[e.key];
    // A character as typed (AltGr gives Ctrl and Alt together).
    if (Array.from(e.key).length === 1 && (!e.ctrlKey || e.altKey)) return e.key.codePointAt(0);
    return -1;
  }

  document.addEventListener('keydown', (e) => {
    const typing = e.target === $('typing');
    if (e.target instanceof HTMLElement && e.target.closest('#files')) return;
    // A button reached with Tab is pressed with Enter or the space bar.
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    const code = keyOfEvent(e);
    if (code < 0) return;
    // The phone's keyboard gives its characters as input, below.
    if (typing && (code & SCAN) === 0 && code >= 32) return;
    e.preventDefault();
    pushKey(code);
  });

  $('typing').addEventListener('input', (e) => {
    const field = e.target;
    if (e.inputType === 'deleteContentBackward') pushKey(8);
    for (const c of field.value) {
      // A decimal keypad may have a comma for the point the program reads.
      const typed = c === ',' && entry === ENTRY_DECIMAL ? '.' : c;
      pushKey(typed === '\n' ? 13 : typed.codePointAt(0));
    }
    field.value = '';
  });

  // A button that acts as a key: tapping it leaves the focus where it is, so
  // that the phone's keyboard stays open at a prompt and the keys typed next
  // still reach the program.
  function keyButton(button, code) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      pushKey(code);
      if (document.activeElement !== $('typing')) focusScreen();
    });
  }

  for (const button of document.querySelectorAll('#keys button[data-key]')) {
    const name = button.dataset.key;
    keyButton(button, Object.prototype.hasOwnProperty.call(KEYS, name) ? KEYS[name] : name.codePointAt(0));
  }
  $('keyboard').addEventListener('mousedown', (e) => e.preventDefault());
  $('keyboard').addEventListener('click', () => $('typing').focus());

  // A key's label on the screen ("F2:Odds", "ESC:Stäng fönster", "PgDn:Nästa
  // sida") acts as that key when tapped or clicked. A label runs to two
  // blanks, a box line or the next label.
  const LABEL_KEYS = { F1: KEYS.F1, F2: KEYS.F2, F3: KEYS.F3, F4: KEYS.F4, ESC: 27, PgUp: KEYS.PageUp, PgDn: KEYS.PageDown };

  function labelsOn(y) {
    const line = lineText(y);
    const label = /(F[1-4]|ESC|PgUp|PgDn):/g;
    const found = [];
    let m;
    while ((m = label.exec(line)) !== null) {
      let end = m.index + m[0].length;
      while (end < COLUMNS && !/[\u2500-\u257f]/.test(line[end]) && line.slice(end, end + 2) !== '  ' &&
             !/^(F[1-4]|ESC|PgUp|PgDn):/.test(line.slice(end))) ++end;
      const text = line.slice(m.index + m[0].length, end).trim();
      found.push({ from: m.index, to: end, name: m[1], text, key: LABEL_KEYS[m[1]] });
    }
    return found;
  }

  function labelKeyAt(x, y) {
    for (const l of labelsOn(y)) if (x >= l.from && x < l.to) return l.key;
    return -1;
  }

  // The screen's text copy lies over the canvas: both take taps.
  $('view').addEventListener('mousedown', (e) => {
    if (entry !== ENTRY_NONE && document.activeElement === $('typing')) e.preventDefault();
  });
  $('view').addEventListener('click', (e) => {
    // The end of selecting text is no tap.
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed && $('text-copy').contains(selection.anchorNode)) return;
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) / r.width) * COLUMNS);
    const y = Math.floor(((e.clientY - r.top) / r.height) * LINES);
    if (x < 0 || x >= COLUMNS || y < 0 || y >= LINES) return;
    const key = labelKeyAt(x, y);
    if (key >= 0) pushKey(key);
    focusScreen();
  });

  // ---- a menu's choices as buttons ----
  //
  // While a box on the screen (lines 2 to 21) offers keys by their labels,
  // as a menu does, its choices are also buttons of a finger's size.

  let choicesShown = '';

  function showChoices() {
    const found = [];
    for (let y = 1; y <= 20; ++y) for (const l of labelsOn(y)) if (l.name !== 'PgUp' && l.name !== 'PgDn') found.push(l);
    const shown = found.map((l) => l.name + ':' + l.text).join('\n');
    if (shown === choicesShown) return;
    choicesShown = shown;
    const box = $('choices');
    box.textContent = '';
    for (const l of found) {
      const button = document.createElement('button');
      button.textContent = l.text ? l.name + ' ' + l.text : l.name;
      keyButton(button, l.key);
      box.appendChild(button);
    }
    box.hidden = found.length === 0;
  }

  // ---- typing by touch ----
  //
  // The program says what its prompt takes (con::Entry): at a number prompt
  // a page used by touch focuses its field with the phone's number keys, at a
  // name or an address with its letters, and gives the focus back to the
  // screen when the prompt ends. The key buttons leave the focus in the
  // field (keyButton), so the phone's keyboard stays open across them.

  const ENTRY_NONE = 0;
  const ENTRY_DECIMAL = 2;
  const INPUT_MODES = ['text', 'numeric', 'decimal', 'text'];  // by con::Entry
  let entry = ENTRY_NONE;
  let touch = false;  // the last pointer was a finger (or a pen)

  document.addEventListener('pointerdown', (e) => { touch = e.pointerType !== 'mouse'; }, true);

  function focusScreen() {
    if (entry !== ENTRY_NONE && touch) $('typing').focus({ preventScroll: true });
    else canvas.focus({ preventScroll: true });
  }

  function setEntry(kind) {
    if (kind === entry) return;
    entry = kind;
    const field = $('typing');
    const mode = INPUT_MODES[kind] || 'text';
    const focused = document.activeElement === field;
    if (field.inputMode !== mode) {
      field.inputMode = mode;
      // A phone shows the keys of the new mode when the field is focused anew.
      if (focused && kind !== ENTRY_NONE) field.blur();
    }
    if (kind !== ENTRY_NONE) {
      if (touch || focused) field.focus({ preventScroll: true });
    } else if (focused) {
      canvas.focus({ preventScroll: true });
    }
  }

  // ---- the file buttons ----

  function request(action, name, data, size) {
    if (finished) return;
    requests.push({ action, name, data, size: size === undefined ? data.length : size });
    if (waiter && waiter.wake) {
      const w = waiter;
      waiter = null;
      w.resolve(-2);
    } else {
      note('Sker när huvudskärmen visas (stäng menyn eller frågan först).');
    }
  }

  // The most bytes of a chosen file read for each action, as the program
  // sets them (readLimit): a larger file is never read whole, and the
  // program, told its whole size, refuses it as its readers do.
  const readLimits = new Map();

  function chooseFile(input, action) {
    input.value = '';
    input.onchange = async () => {
      const file = input.files[0];
      if (file) {
        try {
          const limit = readLimits.get(action) || 0;
          const head = new Uint8Array(await file.slice(0, Math.min(file.size, limit)).arrayBuffer());
          request(action, file.name, head, file.size);
        } catch (err) {
          // Gone from the disk since it was chosen, or not to be read.
          note(file.name + ' kunde inte läsas (' + storeReason(err) + '); inget ändrat.');
        }
      }
      focusScreen();
    };
    input.click();
  }

  // The numbers are those of con::PageAction. After each file button the
  // keys go to the screen again.
  $('open').addEventListener('click', () => chooseFile($('open-file'), 0));
  $('save').addEventListener('click', () => request(1, '', new Uint8Array(0)));
  $('odds').addEventListener('click', () => chooseFile($('odds-file'), 2));
  $('export').addEventListener('click', () => request(3, '', new Uint8Array(0)));
  $('week').addEventListener('click', () => chooseFile($('week-file'), 4));
  $('restart').addEventListener('click', () => window.location.reload());
  for (const button of document.querySelectorAll('#files button')) button.addEventListener('click', () => focusScreen());

  // The note under the buttons tells how the last request went, until the
  // next key; what holds for the whole visit (no storage) stays.
  let lastingNote = '';

  function note(text) {
    $('note').textContent = text || lastingNote;
  }

  // The week's panel: the program's lines as plain text, to select and to
  // read aloud; none hides it.
  function weekPanel(text) {
    $('week-text').textContent = text;
    $('week-panel').hidden = text === '';
  }

  // ---- the season ----
  //
  // The season's panel, from what the program reads of the season folder: a
  // table of the weeks settled (cost, winnings, running balance), the totals,
  // and the running balance as a chart. The chart is drawn here as SVG; the
  // table holds every figure it shows, for a screen reader too.

  const SVG_NS = 'http://www.w3.org/2000/svg';

  function kronor(value) {
    return value.toLocaleString('sv-SE', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  }

  function weekName(w) {
    return w.game.charAt(0).toUpperCase() + w.game.slice(1) + ' ' + w.draw;
  }

  function svgElement(name, attributes, text) {
    const element = document.createElementNS(SVG_NS, name);
    for (const key of Object.keys(attributes)) element.setAttribute(key, String(attributes[key]));
    if (text !== undefined) element.textContent = text;
    return element;
  }

  // The running balance week by week: a bar per week above or below the
  // zero line.
  function seasonChart(weeks, balances) {
    const width = 640;
    const height = 220;
    const left = 80;
    const top = 12;
    const bottom = 28;
    const high = Math.max(0, ...balances);
    const low = Math.min(0, ...balances);
    const span = high - low || 1;
    const y = (value) => top + (high - value) * (height - top - bottom) / span;
    const step = (width - left - 8) / Math.max(balances.length, 1);
    const svg = svgElement('svg', { viewBox: '0 0 ' + width + ' ' + height, width, height, role: 'img' });
    svg.setAttribute('aria-label', 'Saldot vecka för vecka: ' +
      weeks.map((w, i) => weekName(w) + ' ' + kronor(balances[i]) + ' kr').join(', '));
    svg.appendChild(svgElement('rect', { x: 0, y: 0, width, height, fill: '#101010' }));
    balances.forEach((balance, i) => {
      const x = left + i * step + step * 0.15;
      const y0 = y(Math.max(balance, 0));
      const bar = svgElement('rect', {
        x, y: y0, width: Math.max(step * 0.7, 1), height: Math.max(Math.abs(y(balance) - y(0)), balance === 0 ? 0 : 1),
        fill: balance < 0 ? '#ff5555' : '#55ff55', class: 'season-bar',
      });
      bar.appendChild(svgElement('title', {}, weekName(weeks[i]) + ': ' + kronor(balance) + ' kr'));
      svg.appendChild(bar);
      if (balances.length <= 26)
        svg.appendChild(svgElement('text', { x: x + step * 0.35, y: height - 10, fill: '#aaaaaa', 'font-size': 11,
                                             'text-anchor': 'middle' }, String(weeks[i].draw)));
    });
    svg.appendChild(svgElement('line', { x1: left - 4, x2: width - 4, y1: y(0), y2: y(0), stroke: '#ffffff',
                                         'stroke-width': 1, class: 'season-zero' }));
    const label = (value) => svgElement('text', { x: left - 8, y: y(value) + 4, fill: '#dddddd', 'font-size': 12,
                                                  'text-anchor': 'end' }, kronor(value));
    svg.appendChild(label(0));
    // The highest and lowest balance, where they stand clear of the zero's label.
    if (high > 0 && y(0) - y(high) > 14) svg.appendChild(label(high));
    if (low < 0 && y(low) - y(0) > 14) svg.appendChild(label(low));
    return svg;
  }

  function seasonPanel(json, text) {
    let season;
    try {
      season = JSON.parse(json);
    } catch (err) {
      season = { weeks: [], totals: { weeks: 0, settled: 0, cost: 0, winnings: 0, returnRate: null } };
    }
    const weeks = season.weeks || [];
    const panel = $('season-panel');
    panel.hidden = weeks.length === 0 && text === '';
    const table = $('season-table');
    table.replaceChildren();
    const balances = [];
    let balanceOre = 0;  // in öre, so that the sums are exact
    if (weeks.length > 0) {
      const head = table.createTHead().insertRow();
      for (const name of ['Omgång', 'Stänger', 'Rader', 'Kostnad', 'Bästa', '13', '12', '11', '10', 'Vinst', 'Saldo']) {
        const th = document.createElement('th');
        th.scope = 'col';
        th.textContent = name;
        head.appendChild(th);
      }
      const body = table.createTBody();
      for (const w of weeks) {
        balanceOre += Math.round(w.winnings * 100) - Math.round(w.cost * 100);
        const balance = balanceOre / 100;
        balances.push(balance);
        const row = body.insertRow();
        const cells = [weekName(w), w.closes || '–', w.rows, kronor(w.cost), w.best, w.levels['13'],
                       w.levels['12'], w.levels['11'], w.levels['10'],
                       kronor(w.winnings) + (w.actual ? '' : ' (uppskattad)'), kronor(balance)];
        for (const value of cells) row.insertCell().textContent = String(value);
      }
    }
    const t = season.totals;
    const lines = ['Spelade veckor ' + t.weeks + ', avgjorda ' + t.settled + '.'];
    if (weeks.length > 0) {
      lines.push('Kostnad ' + kronor(t.cost) + ' kr, vinst ' + kronor(t.winnings) + ' kr, saldo ' +
                 kronor((Math.round(t.winnings * 100) - Math.round(t.cost * 100)) / 100) + ' kr, ' +
                 (t.returnRate === null ? '' : kronor(t.returnRate) + ' kr tillbaka per insatt krona.'));
    }
    $('season-text').textContent = lines.join('\n') + (text ? '\n' + text : '');
    const chart = $('season-chart');
    chart.replaceChildren();
    if (weeks.length > 0) chart.appendChild(seasonChart(weeks, balances));
  }

  // ---- storage ----
  //
  // The working folder is a folder in the page's memory, copied from the
  // browser's storage (IndexedDB) at the start and written back file by file
  // before each wait for a key: only the files this tab has changed, so that
  // two tabs of the page never undo each other's files. Before the program
  // checks whether another program has written a file, that file is read
  // again from the storage (refresh). Every operation on the storage ends:
  // one that aborts, fails or does not answer within STORE_TIMEOUT_MS is a
  // failure the page shows, and the files it could not keep are offered as
  // downloads. The storage's layout is the one the memory file system's own
  // storage layer used, so that files stored by an earlier page stay.

  const STORE_NAME = 'FILE_DATA';
  const STORE_VERSION = 21;
  const STORE_TIMEOUT_MS = 8000;
  // The start waits no longer than this for each of the storage's opening and
  // its first read: the program then starts without it.
  const START_TIMEOUT_MS = 3000;
  // A start that waits longer than this for the storage says so on the screen.
  const WAIT_SHOWN_MS = 300;

  let folder = '';
  let db = null;  // the storage; null: the folder lasts as long as the page
  // The files as last read from or written to the storage: path -> the local
  // file's signature then, and the stored entry's timestamp (ms).
  const known = new Map();
  let tried = '';  // the folder's files at the last write back
  let failing = false;  // the last write back failed
  const offered = new Map();  // name -> the bytes last offered after a failure
  // Files the program checks against other programs' writes (refreshed
  // before the check): written back only over what this tab last saw.
  const guarded = new Set();
  // Files the program offers as downloads itself whenever it writes them.
  const ownOffers = new Set();
  // Files of the folder that the storage has not kept (none, when it works):
  // leaving the page loses them, so it asks first.
  const unkept = new Set();

  function storeReason(err) {
    if (err && err.name && err.name !== 'Error') return err.name;
    return err && err.message ? err.message : String(err);
  }

  // Runs out after ms (STORE_TIMEOUT_MS when not given), failing with a
  // reason that says so. (No default values of parameters here: the build's
  // JavaScript minifier drops a constant used only in one.)
  function storeDeadline(fail, given) {
    const ms = given || STORE_TIMEOUT_MS;
    return setTimeout(() => {
      const err = new Error('inget svar på ' + ms / 1000 + ' s');
      err.timedOut = true;
      fail(err);
    }, ms);
  }

  function openStore(name, ms) {
    return new Promise((resolve, reject) => {
      let late = false;
      const timer = storeDeadline((err) => {
        late = true;
        reject(err);
      }, ms);
      let req;
      try {
        req = window.indexedDB.open(name, STORE_VERSION);
      } catch (err) {
        clearTimeout(timer);
        reject(err);
        return;
      }
      req.onupgradeneeded = () => {
        const base = req.result;
        const store = base.objectStoreNames.contains(STORE_NAME)
          ? req.transaction.objectStore(STORE_NAME) : base.createObjectStore(STORE_NAME);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => {
        clearTimeout(timer);
        // An answer after the start went on without it: let go of it, so
        // that no other tab's opening waits for this one.
        if (late) req.result.close();
        else resolve(req.result);
      };
      req.onerror = (e) => {
        e.preventDefault();
        clearTimeout(timer);
        reject(req.error);
      };
    });
  }

  // One transaction: work(store) makes its requests and answers a function
  // that gives the result from them. Resolves with that result once the
  // transaction is complete; rejects when it aborts, fails or runs out of time
  // (a request that fails aborts the whole transaction).
  function transact(mode, work, ms) {
    return new Promise((resolve, reject) => {
      let ended = false;
      let failure = null;
      let result = () => undefined;
      const end = (err, value) => {
        if (ended) return;
        ended = true;
        clearTimeout(timer);
        if (err) reject(err);
        else resolve(value);
      };
      const timer = storeDeadline(end, ms);
      try {
        const tx = db.transaction([STORE_NAME], mode);
        tx.oncomplete = () => end(null, result());
        tx.onerror = (e) => { failure = failure || e.target.error; };
        tx.onabort = () => end(tx.error || failure || new Error('avbruten'));
        result = work(tx.objectStore(STORE_NAME)) || result;
      } catch (err) {
        end(err);
      }
    });
  }

  function signature(st) {
    return st.ino + ':' + st.size + ':' + st.mtime.getTime();
  }

  // The files of the folder and of the folders in it (the season's).
  function localFiles(under = folder, files = new Map()) {
    for (const name of FS.readdir(under)) {
      const path = under + '/' + name;
      if (name === '.' || name === '..') continue;
      const st = FS.stat(path);
      if (FS.isFile(st.mode)) files.set(path, st);
      else if (FS.isDir(st.mode)) localFiles(path, files);
    }
    return files;
  }

  // A stored entry's time (ms): a Date as stored, or anything Date takes.
  function timeOf(entry) {
    return new Date(entry.timestamp).getTime();
  }

  function writeLocal(path, entry) {
    if (FS.isDir(entry.mode)) {
      FS.mkdirTree(path, entry.mode);
      return;
    }
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, entry.contents, { canOwn: true });
    FS.chmod(path, entry.mode);
    FS.utime(path, timeOf(entry), timeOf(entry));
    known.set(path, { sig: signature(FS.stat(path)), stamp: timeOf(entry) });
  }

  async function loadFolder(ms) {
    const stored = await transact('readonly', (store) => {
      const keys = store.getAllKeys();
      const values = store.getAll();
      return () => [keys.result, values.result];
    }, ms);
    const paths = stored[0];
    for (let i = 0; i < paths.length; ++i) {
      if (typeof paths[i] !== 'string' || !paths[i].startsWith(folder + '/')) continue;
      try {
        writeLocal(paths[i], stored[1][i]);
      } catch (err) {
        // An entry the folder cannot hold is left in the storage, untouched.
      }
    }
  }

  // Bytes offered once: a file that fails to be stored again is not offered
  // again unchanged.
  function offerOnce(name, bytes) {
    const last = offered.get(name);
    if (last && last.length === bytes.length && last.every((b, i) => b === bytes[i])) return;
    offered.set(name, bytes);
    Module.radlotPage.download(name, bytes);
  }

  // Writes back the files this tab changed, and removes from the storage the
  // ones it removed. A failure is tried again at the next write back, but a
  // storage that did not answer only after the next change: every wait for a
  // key would wait for it otherwise.
  async function writeBack() {
    const now = localFiles();
    let state = '';
    now.forEach((st, path) => { state += path + '=' + signature(st) + ';'; });
    if (state === tried) return;
    tried = state;
    const puts = [];
    const gone = [];
    now.forEach((st, path) => {
      const k = known.get(path);
      if (!k || k.sig !== signature(st))
        puts.push({ path, st, entry: { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) } });
    });
    for (const path of known.keys()) if (!now.has(path)) gone.push(path);
    if (puts.length === 0 && gone.length === 0) return;
    if (!db) {
      // Nothing is kept: what changed is offered when the program ends
      // (offerUnkept), and leaving the page asks until then.
      for (const p of puts) if (!ownOffers.has(p.path)) unkept.add(p.path);
      for (const path of unkept) if (!now.has(path)) unkept.delete(path);
      return;
    }
    const lost = [];  // [put, the other tab's entry]
    try {
      await transact('readwrite', (store) => {
        for (const p of puts) {
          if (!guarded.has(p.path)) {
            store.put(p.entry, p.path);
            continue;
          }
          const k = known.get(p.path);
          const req = store.get(p.path);
          req.onsuccess = () => {
            const there = req.result;
            // A file removed meanwhile holds nothing this write could lose.
            if (there && timeOf(there) !== (k ? k.stamp : null)) {
              lost.push([p, there]);
              return;
            }
            try {
              store.put(p.entry, p.path);
            } catch (err) {
              // Never a transaction that completes without this write: its
              // abort tells why (unless it has ended already, and told).
              try {
                store.transaction.abort();
              } catch (ended) {
                // told already
              }
            }
          };
        }
        for (const path of gone) store.delete(path);
      });
      for (const p of puts) {
        known.set(p.path, { sig: signature(p.st), stamp: p.st.mtime.getTime() });
        unkept.delete(p.path);
      }
      for (const path of gone) {
        known.delete(path);
        unkept.delete(path);
      }
      if (failing) note('Webbläsaren sparar filerna igen.');
      failing = false;
      for (const pair of lost) keepTheirs(pair[0], pair[1]);
    } catch (err) {
      failing = true;
      if (!err.timedOut) tried = '';
      if (puts.length === 0) {
        note('Webbläsarens lagring kunde inte ändras (' + storeReason(err) + ').');
        return;
      }
      cannotKeep(puts, storeReason(err));
    }
  }

  // Files the storage could not keep are offered as downloads instead (those
  // the program offers itself, it has offered), and leaving the page asks
  // first.
  function cannotKeep(puts, reason) {
    const names = puts.map((p) => p.path.slice(folder.length + 1));
    // The downloads first: their own note gives way to the one that says why.
    for (let i = 0; i < puts.length; ++i) {
      if (ownOffers.has(puts[i].path)) continue;
      offerOnce(names[i], puts[i].entry.contents);
      unkept.add(puts[i].path);
    }
    note(names.join(', ') + ' kunde inte sparas i webbläsaren (' + reason + '); ' +
         (names.length === 1 ? 'filen' : 'filerna') + ' hämtas i stället.');
  }

  // Without a storage, the files the program changed and no storage kept are
  // offered when it ends, as they stand.
  function offerUnkept() {
    if (db || unkept.size === 0) return;
    const puts = [];
    for (const path of unkept) {
      try {
        puts.push({ path, entry: { contents: FS.readFile(path) } });
      } catch (err) {
        // gone meanwhile
      }
    }
    if (puts.length > 0) cannotKeep(puts, 'ingen lagring');
  }

  // Another tab wrote a guarded file between this tab's check and its write
  // back: that file stays, here too, and this tab's is offered instead.
  function keepTheirs(p, there) {
    const name = p.path.slice(folder.length + 1);
    writeLocal(p.path, there);
    offerOnce(name, p.entry.contents);
    note(name + ' sparades samtidigt av en annan flik och behålls; den här flikens ' + name + ' hämtas i stället.');
  }

  // Brings one file of the folder up to date with the storage, where another
  // tab may have written it since this one read or wrote it.
  async function refresh(name) {
    if (!db) return;
    const path = name.startsWith('/') ? name : folder + '/' + name;
    guarded.add(path);
    let entry;
    try {
      entry = await transact('readonly', (store) => {
        const req = store.get(path);
        return () => req.result;
      });
    } catch (err) {
      note(name + ' kunde inte läsas från webbläsaren (' + storeReason(err) + ').');
      return;
    }
    if (!entry || FS.isDir(entry.mode)) return;
    const k = known.get(path);
    if (k && k.stamp === timeOf(entry)) return;
    try {
      writeLocal(path, entry);
    } catch (err) {
      note(name + ' kunde inte läsas från webbläsaren (' + storeReason(err) + ').');
    }
  }

  let channel = null;
  let blink = null;  // the cursor's blink, until the program ends
  const downloadUrls = [];  // the downloads' addresses and when they were made
  // The system on the screen has changes not saved, or the storage did not
  // keep a file: leaving asks first.
  let unsavedRows = false;
  window.addEventListener('beforeunload', (e) => {
    if ((unsavedRows && !finished) || unkept.size > 0) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  Module.radlotPage = {
    requests,

    start(table) {
      glyphs = table;
      makeTextCopy();
      fit();
      window.addEventListener('resize', fit);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
      blink = setInterval(() => {
        cursorOn = !cursorOn;
        if (cursor.visible) drawCursorCell();
      }, 530);
      canvas.focus({ preventScroll: true });
      offerInstall();
    },

    async mount(name) {
      folder = name;
      FS.mkdir(folder);
      let available = false;
      try {
        available = Boolean(window.indexedDB);  // a browser that keeps nothing may throw here
      } catch (err) {
        available = false;
      }
      if (!available) {
        lastingNote = 'Webbläsaren sparar inga filer här: play1.pl1 finns bara tills sidan stängs.';
        note('');
        return 0;
      }
      const waiting = setTimeout(() => showWaiting('Väntar på webbläsarens lagring.'), WAIT_SHOWN_MS);
      try {
        db = await openStore(folder, START_TIMEOUT_MS);
        await loadFolder(START_TIMEOUT_MS);
      } catch (err) {
        if (db) db.close();
        db = null;
        lastingNote = 'Webbläsarens lagring kunde inte läsas (' + storeReason(err) +
                      '): play1.pl1 finns bara tills sidan stängs.';
      }
      clearTimeout(waiting);
      note('');
      return db ? 1 : 0;
    },

    // Nothing here may throw into the program, which waits for it.
    async sync() {
      try {
        await writeBack();
      } catch (err) {
        note('Webbläsarens lagring kunde inte ändras (' + storeReason(err) + ').');
      }
    },

    refresh,

    present(cells, x, y, visible, top, bottom, entryKind) {
      const old = cursor;
      cursor = { x, y, visible: visible !== 0, top, bottom };
      cursorOn = true;
      const changed = { from: COLUMNS, to: -1, lines: new Set() };
      for (let i = 0; i < cells.length; i += 2) {
        if (cells[i] !== shown[i] || cells[i + 1] !== shown[i + 1] || !drawnOnce) {
          shown[i] = cells[i];
          shown[i + 1] = cells[i + 1];
          const cx = (i >> 1) % COLUMNS;
          const cy = Math.floor((i >> 1) / COLUMNS);
          drawCell(cx, cy);
          changed.from = Math.min(changed.from, cx);
          changed.to = Math.max(changed.to, cx);
          changed.lines.add(cy);
        }
      }
      if (old.x >= 1 && old.x <= COLUMNS && old.y >= 1 && old.y <= LINES) drawCell(old.x - 1, old.y - 1);
      drawCursorCell();
      if (changed.lines.size > 0) {
        updateTextCopy(changed.lines);
        showChoices();
      }
      setEntry(entryKind);
      const moved = old.x !== x || old.y !== y || old.visible !== cursor.visible;
      if (followNext || moved) follow(followNext && changed.to >= 0 ? changed : null);
      followNext = false;
      if (!drawnOnce) {
        drawnOnce = true;
        markReady();
      }
    },

    takeKey() {
      return keys.length > 0 ? keys.shift() : -1;
    },

    waitKey(wake) {
      if (keys.length > 0) return Promise.resolve(keys.shift());
      if (wake && requests.length > 0) return Promise.resolve(-2);
      return new Promise((resolve) => { waiter = { resolve, wake }; });
    },

    // Gives the browser its thread for a moment: what came in meanwhile is
    // handled, and what was drawn is shown.
    pause() {
      if (!channel) channel = new MessageChannel();
      return new Promise((resolve) => {
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    },

    requestAction() {
      return requests.length > 0 ? requests[0].action : -1;
    },

    // Offers a file as a download and says so. The file's address is given
    // up at a later download (the browser has read it by then), not by a
    // timer, so that nothing runs once the program has ended.
    download(name, bytes) {
      const now = performance.now();
      while (downloadUrls.length > 0 && now - downloadUrls[0].at > 10000) URL.revokeObjectURL(downloadUrls.shift().url);
      const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      downloadUrls.push({ url, at: now });
      note(name + ' hämtas.');
    },

    note,
    weekPanel,
    seasonPanel,

    readLimit(action, bytes) {
      readLimits.set(action, bytes);
    },

    offeredByProgram(name) {
      ownOffers.add(name.startsWith('/') ? name : folder + '/' + name);
    },

    unusable(name) {
      const path = folder + '/' + name;
      try {
        unusableFile = { name, path, sig: signature(FS.stat(path)) };
      } catch (err) {
        unusableFile = null;
      }
    },

    unsaved(flag) {
      unsavedRows = flag;
    },

    finish(status) {
      finished = true;
      keys.length = 0;
      requests.length = 0;
      clearInterval(blink);
      blink = null;
      setEntry(ENTRY_NONE);
      $('choices').hidden = true;
      for (const b of document.querySelectorAll('#files button, #keys button')) b.disabled = true;
      $('end-text').textContent = status === 0 ? 'radlot har avslutats.' : 'radlot avbröts (status ' + status + ').';
      $('end').hidden = false;
      offerUnkept();
      if (status !== 0) offerSetAside();
      $('restart').focus();
      return new Promise(() => {});  // the program's run is over
    },
  };

  // ---- a file the program cannot use ----
  //
  // The program ended with its system error over a file of the folder it
  // cannot use (a damaged play1.pl1), which would end every start: that
  // file is offered as a download, and a new start without it, the file
  // set aside in the storage under a name of its own.

  let unusableFile = null;  // {name, path, sig} as the program named it

  function asideName(name) {
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name;
    const ext = dot > 0 ? name.slice(dot) : '';
    for (let n = 1; ; ++n) {
      const aside = stem + '-skadad' + (n > 1 ? '-' + n : '') + ext;
      if (!FS.analyzePath(folder + '/' + aside).exists) return aside;
    }
  }

  function offerSetAside() {
    const f = unusableFile;
    if (!f) return;
    let st = null;
    try {
      st = FS.stat(f.path);
    } catch (err) {
      return;
    }
    if (signature(st) !== f.sig) return;  // another file by now
    const aside = asideName(f.name);
    $('aside-text').textContent = f.name + ' i webbläsaren kan inte läsas. Hämta den, eller börja med ett tomt ' +
      'system: den skadade filen sparas då i webbläsaren som ' + aside + '.';
    $('aside-get').hidden = !FS.isFile(st.mode);
    $('aside-get').onclick = () => Module.radlotPage.download(aside, FS.readFile(f.path));
    $('aside-start').onclick = () => setAside(f, aside);
    $('aside').hidden = false;
  }

  // Moves the stored file to its new name (unless another tab has written
  // it since) and starts anew.
  async function setAside(f, aside) {
    $('aside-start').disabled = true;
    try {
      if (db) {
        const k = known.get(f.path);
        await transact('readwrite', (store) => {
          const req = store.get(f.path);
          req.onsuccess = () => {
            const there = req.result;
            if (!there || (k && timeOf(there) !== k.stamp)) return;
            store.put(there, folder + '/' + aside);
            store.delete(f.path);
          };
        });
      }
      unkept.clear();
      window.location.reload();
    } catch (err) {
      $('aside-start').disabled = false;
      note(f.name + ' kunde inte flyttas undan i webbläsaren (' + storeReason(err) + ').');
    }
  }

  // The program stopped on an error of its own runtime: the page says so
  // and offers a new start, instead of a screen that no longer answers.
  Module.onAbort = (what) => {
    if (finished) return;
    finished = true;
    keys.length = 0;
    requests.length = 0;
    clearInterval(blink);
    blink = null;
    for (const b of document.querySelectorAll('#files button, #keys button')) b.disabled = true;
    $('end-text').textContent = 'radlot stannade av ett fel (' + String(what) + ').';
    $('end').hidden = false;
  };

  function lineText(y) {
    let s = '';
    for (let x = 0; x < COLUMNS; ++x) {
      const ch = shown[(y * COLUMNS + x) * 2];
      s += glyphs ? String.fromCharCode(glyphs[ch]) : String.fromCharCode(ch);
    }
    return s;
  }

  // ---- the screen as text ----
  //
  // A copy of the 25 lines as text lies over the canvas, in the cells' size
  // and with no colour of its own: screen readers read it, and a user can
  // select and copy it. The status line (line 24) is also told, politely,
  // to a screen reader whenever it changes.

  function makeTextCopy() {
    const copy = $('text-copy');
    for (let y = 0; y < LINES; ++y) copy.appendChild(document.createElement('div'));
  }

  function fitTextCopy(dpr) {
    const copy = $('text-copy');
    ctx.font = cell.font;
    const advance = ctx.measureText('M').width / dpr;
    copy.style.width = canvas.style.width;
    copy.style.height = canvas.style.height;
    copy.style.fontSize = parseFloat(cell.font) / dpr + 'px';
    copy.style.lineHeight = cell.h / dpr + 'px';
    copy.style.letterSpacing = cell.w / dpr - advance + 'px';
  }

  function updateTextCopy(lines) {
    const copy = $('text-copy');
    for (const y of lines) {
      const text = lineText(y);
      if (copy.children[y].textContent !== text) copy.children[y].textContent = text;
    }
    if (lines.has(23)) {
      const status = lineText(23).trim();
      if ($('status-line').textContent !== status) $('status-line').textContent = status;
    }
  }

  // ---- the view follows ----
  //
  // Where the screen is wider than its view, the view pans by itself to the
  // cursor when it shows, and after a key to what the key changed when that
  // fits in the view and is out of it. The user pans with a swipe.

  let followNext = false;

  function follow(changed) {
    const view = $('view');
    if (view.scrollWidth <= view.clientWidth + 1) return;
    const cw = canvas.getBoundingClientRect().width / COLUMNS;
    let from;
    let to;
    if (cursor.visible && cursor.x >= 1 && cursor.x <= COLUMNS) {
      from = cursor.x - 1;
      to = cursor.x - 1;
    } else if (changed) {
      from = changed.from;
      to = changed.to;
    } else {
      return;
    }
    const left = view.scrollLeft;
    const width = view.clientWidth;
    const a = from * cw;
    const b = (to + 1) * cw;
    if (b - a > width || (a >= left && b <= left + width)) return;
    // The cursor three quarters across, with what was typed before it.
    view.scrollLeft = from === to ? Math.max(0, b - width * 0.75) : a < left ? a : b - width;
  }

  // ---- installed from a web host ----
  //
  // The page of the installable folder (scripts/web) names its manifest:
  // its service worker then keeps the page for use without the network. The
  // single file, opened from the disk, has none and registers nothing.

  function offerInstall() {
    if (!document.querySelector('link[rel="manifest"]') || !navigator.serviceWorker) return;
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  window.radlot = {
    ready,
    textSize() {
      return parseFloat(cell.font) / (window.devicePixelRatio || 1);
    },
    screen() {
      const out = [];
      for (let y = 0; y < LINES; ++y) out.push(lineText(y));
      return out;
    },
  };
})();
