// The view's style, markup and script. The script draws on one canvas: the entities of each
// side as one path per pen, built once in drawing units and stroked with the zoom undone in the
// line width, so that a redraw costs a few strokes however many entities there are; the marks
// are drawn in pixels over them, so they keep their size while zooming.
#include "cli/view_page.hpp"

namespace tomarigi::cli {

// Gives the start of the head: two error listeners, then the style. The listeners stand in a
// script of their own ahead of everything else, so that a failure in the main script, even one
// while it starts, is still kept in window.viewErrors. The view points to a string literal, which
// lives as long as the program, so callers may keep it.
std::string_view ViewPageHead() {
  // The canvas fills the stage, and touch-action none leaves touch drags to the pointer handlers
  // instead of the browser's own panning. The tip and the hint ignore the pointer; otherwise a tip
  // under the cursor would take events from the canvas and flicker. The main row has min-height 0
  // so that a long list of points scrolls inside the side panel rather than stretching the page.
  // The explanation keeps its line breaks and uses a fixed-width font, as its table needs. The
  // toggle's tint follows the data-side attribute set by setSide.
  return R"VIEW(<script>
window.viewErrors = [];
window.addEventListener('error', function (e) { window.viewErrors.push(String(e.message)); });
window.addEventListener('unhandledrejection', function (e) { window.viewErrors.push(String(e.reason)); });
</script>
<style>
html, body { margin: 0; height: 100%; font: 13px/1.35 system-ui, sans-serif; color: #202020; background: #f4f4f4; }
body { display: flex; flex-direction: column; }
header { padding: 6px 10px; border-bottom: 1px solid #c8c8c8; background: #fafafa; }
h1 { font-size: 15px; margin: 0 0 4px 0; overflow-wrap: anywhere; }
.tools { display: flex; gap: 6px; align-items: center; flex-wrap: wrap; }
.tools button { font: inherit; padding: 2px 10px; border: 1px solid #a0a0a0; background: #fff; border-radius: 3px; cursor: pointer; }
.tools button:hover { background: #eef4ff; }
#toggle[data-side="before"] { background: #fff3e8; }
#legend { display: flex; gap: 14px; flex-wrap: wrap; margin-top: 4px; color: #404040; }
#legend span.mark { display: inline-block; width: 18px; height: 8px; margin-right: 4px; vertical-align: middle; border-radius: 4px; }
main { flex: 1; display: flex; min-height: 0; }
aside { width: 340px; min-width: 220px; overflow: auto; border-right: 1px solid #c8c8c8; background: #fff; }
aside h2 { font-size: 13px; margin: 8px 10px 4px; }
#points { list-style: none; margin: 0; padding: 0; }
#points li { padding: 4px 10px; cursor: pointer; border-bottom: 1px solid #eee; }
#points li:hover { background: #eef4ff; }
#points li.selected { background: #dde9ff; font-weight: 600; }
#explanation { margin: 8px 10px; white-space: pre-wrap; font: 12px/1.4 ui-monospace, monospace; }
#stage { flex: 1; position: relative; overflow: hidden; cursor: grab; }
#stage.dragging { cursor: grabbing; }
#canvas { position: absolute; left: 0; top: 0; width: 100%; height: 100%; touch-action: none; }
#tip { position: absolute; pointer-events: none; background: rgba(32, 32, 32, 0.92); color: #fff; padding: 3px 7px; border-radius: 3px; max-width: 420px; white-space: pre-wrap; }
#hint { position: absolute; right: 8px; bottom: 6px; color: #707070; pointer-events: none; }
</style>
)VIEW";
}

// Gives the elements that the script fills. Most are empty on purpose: the title, the toggle, the
// fit button, the legend, the list and the hint get their words from the data, so the markup is
// the same in both languages. The ids are the link between the two, and the script looks them up
// without checking, so an id renamed here and not there stops the page from starting.
std::string_view ViewPageBody() {
  // The canvas, the tip and the hint share the stage because they are placed relative to it:
  // pointer positions are measured from the canvas corner and used unchanged as the tip's left and
  // top. The stage's size also sets the canvas's, through a resize observer, so a layout change
  // here changes how much of the drawing is shown. The tip starts hidden until the pointer is over
  // something.
  return R"VIEW(<header>
<h1 id="title"></h1>
<div class="tools">
<button id="toggle" type="button"></button>
<button id="zoom-in" type="button">+</button>
<button id="zoom-out" type="button">&#8722;</button>
<button id="fit" type="button"></button>
</div>
<div id="legend"></div>
</header>
<main>
<aside><h2 id="points-title"></h2><ul id="points"></ul><pre id="explanation"></pre></aside>
<div id="stage"><canvas id="canvas"></canvas><div id="tip" hidden></div><div id="hint"></div></div>
</main>
)VIEW";
}

// Gives the script that runs the page. At the start it parses the data, sorts each entity into one
// path per side and pen, and files its box in a grid of 128 by 128 cells for finding what is under
// the pointer. After that, input changes just the view, the side or the selection and asks for a
// frame; the pending flag folds several requests into one draw. A box over more than 256 cells
// goes to a separate list searched each time: 16 by 16 cells is still filed, 17 by 16 is not.
std::string_view ViewPageScript() {
  // Drawing units have y upwards, so draw flips the y scale; texts, dots and marks are then placed
  // in pixels. A pen is drawn solid once its dashes would pass 200000: a length of 50000 at scale
  // 50 with a period of 10 would need 250000. Above 20000 entities, panning and zooming move a
  // copy of the last full draw, taken before the marks, and a full draw follows after 180 ms of
  // rest. At the end, setSide only requests a frame, so resize can still measure the stage and
  // make the first fit before anything is drawn.
  return R"VIEW((function () {
  'use strict';
  var D = JSON.parse(document.getElementById('view-data').textContent);
  var T = D.texts;
  var HEAD = 10;  // side, kind, pen, line, colour, line type, layer group, layer, point, new pen
  var RAD = Math.PI / 180;
  var MAX_DASHES = 200000;
  var canvas = document.getElementById('canvas');
  var ctx = canvas.getContext('2d');
  var stage = document.getElementById('stage');
  var tip = document.getElementById('tip');
  var explanation = document.getElementById('explanation');
  var toggle = document.getElementById('toggle');
  var list = document.getElementById('points');
  var side = 2;  // 1 before the run, 2 after it
  var selected = -1;
  var view = { cx: 0, cy: 0, scale: 1 };
  var width = 1, height = 1, dpr = 1;
  var redraws = 0, lastDrawMs = 0, pending = false;
  var E = D.entities, P = D.points;

  function format(text, args) {
    return text.replace(/\{(\d)\}/g, function (m, k) { var v = args[k - 1]; return v === undefined ? '' : String(v); });
  }

  // The curve [cx, cy, r, flatness, start, end, tilt] at offset o of g, counter-clockwise from its
  // start to its end (a mirrored curve runs the other way round).
  function curvePath(path, g, o) {
    var cx = g[o], cy = g[o + 1], r = Math.abs(g[o + 2]), he = g[o + 3];
    var sa = g[o + 4], ea = g[o + 5], ka = g[o + 6] * RAD;
    if (!(r > 0)) return;
    var ry = r * Math.abs(he), closed = sa === 0 && ea === 360;
    var a0 = sa * RAD, a1 = ea * RAD;
    if (closed) a1 = a0 + 2 * Math.PI; else if (a1 < a0) a1 += 2 * Math.PI;
    var sign = he < 0 ? -1 : 1, t0 = sign * a0, t1 = sign * a1;
    path.moveTo(cx + r * Math.cos(t0) * Math.cos(ka) - ry * Math.sin(t0) * Math.sin(ka),
                cy + r * Math.cos(t0) * Math.sin(ka) + ry * Math.sin(t0) * Math.cos(ka));
    path.ellipse(cx, cy, r, ry, ka, t0, t1, he < 0);
  }

  function roundSolid(path, g, o) {
    var cx = g[o], cy = g[o + 1], r = Math.abs(g[o + 2]), he = g[o + 3], ka = g[o + 4] * RAD;
    var sa = g[o + 5], da = g[o + 6];
    if (!(r > 0)) return;
    var ry = r * Math.abs(he || 1);
    if (Math.abs(da) >= 360 || da === 0) { path.moveTo(cx + r, cy); path.ellipse(cx, cy, r, ry, ka, 0, 2 * Math.PI); return; }
    var from = (da < 0 ? sa + da : sa) * RAD, to = from + Math.abs(da) * RAD;
    path.moveTo(cx, cy);
    path.ellipse(cx, cy, r, ry, ka, from, to, false);
    path.closePath();
  }

  // One shape into path; texts and dots are drawn apart.
  function addShape(path, e, o, kind) {
    switch (kind) {
      case 1: case 7: case 9: path.moveTo(e[o], e[o + 1]); path.lineTo(e[o + 2], e[o + 3]); break;
      case 2: case 3: curvePath(path, e, o); break;
      case 10: path.moveTo(e[o], e[o + 1]); path.lineTo(e[o + 2], e[o + 3]); path.lineTo(e[o + 4], e[o + 5]); path.closePath(); break;
      case 11: path.moveTo(e[o], e[o + 1]); path.lineTo(e[o + 2], e[o + 3]); path.lineTo(e[o + 4], e[o + 5]); path.lineTo(e[o + 6], e[o + 7]); path.closePath(); break;
      case 12: case 13: case 14: case 15: roundSolid(path, e, o); break;
      default: break;
    }
  }

  // The box of each entity, for the grid that finds what the pointer is over.
  var boxes = new Float64Array(E.length * 4);
  function boxOf(i) {
    var e = E[i], k = e[1], o = HEAD, b = [Infinity, Infinity, -Infinity, -Infinity];
    function add(x, y) { if (x < b[0]) b[0] = x; if (y < b[1]) b[1] = y; if (x > b[2]) b[2] = x; if (y > b[3]) b[3] = y; }
    if (k === 1 || k === 7 || k === 9) { add(e[o], e[o + 1]); add(e[o + 2], e[o + 3]); }
    else if (k === 2 || k === 3 || k >= 12) { var r = Math.abs(e[o + 2]) * Math.max(1, Math.abs(e[o + 3] || 1)); add(e[o] - r, e[o + 1] - r); add(e[o] + r, e[o + 1] + r); }
    else if (k === 4) { add(e[o], e[o + 1]); add(e[o] + e[o + 2] * Math.max(1, e[o + 4].length) * Math.cos(e[o + 3] * RAD), e[o + 1] + e[o + 2] * Math.max(1, e[o + 4].length) * Math.sin(e[o + 3] * RAD)); }
    else if (k === 5 || k === 6) add(e[o], e[o + 1]);
    else if (k === 10 || k === 11) { for (var c = 0; c < (k === 10 ? 3 : 4); ++c) add(e[o + 2 * c], e[o + 2 * c + 1]); }
    return b;
  }

  var groups = [null, new Map(), new Map()], top = new Map(), texts = [], dots = [];
  function group(map, pen) {
    var g = map.get(pen);
    if (!g) { g = { pen: pen, path: new Path2D(), length: 0 }; map.set(pen, g); }
    return g;
  }
  // About how long the shape is, for the number of dashes a pen would draw.
  function lengthOf(e, kind) {
    if (kind === 1 || kind === 7 || kind === 9) return Math.hypot(e[HEAD + 2] - e[HEAD], e[HEAD + 3] - e[HEAD + 1]);
    if (kind === 2 || kind === 3) return 2 * Math.PI * Math.abs(e[HEAD + 2]) * Math.max(1, Math.abs(e[HEAD + 3]));
    return 0;
  }
  for (var i = 0; i < E.length; ++i) {
    var e = E[i], kind = e[1];
    var b = boxOf(i);
    boxes[4 * i] = b[0]; boxes[4 * i + 1] = b[1]; boxes[4 * i + 2] = b[2]; boxes[4 * i + 3] = b[3];
    if (kind === 4 || kind === 7) texts.push(i);
    if (kind === 5 || kind === 6) { dots.push(i); continue; }
    if (kind === 4) continue;
    var length = lengthOf(e, kind);
    for (var s = 1; s <= 2; ++s) {
      if (!(e[0] & s)) continue;
      var g = group(groups[s], e[2]);
      addShape(g.path, e, HEAD, kind);
      g.length += length;
    }
    if ((e[0] & 2) && e[9] === 1) addShape(group(top, e[2]).path, e, HEAD, kind);
  }

  // The halos of each point: the picked entity before the run, its stretches in the new pen after.
  P.forEach(function (p) {
    p.halo = [null, new Path2D(), new Path2D()];
    if (p.picked) addShape(p.halo[1], p.picked, 1, p.picked[0]);
    p.newPen.forEach(function (piece) { addShape(p.halo[2], piece, 1, piece[0]); });
  });

  // A grid over the drawing: the entities whose boxes meet each cell.
  var ext = D.extent, GRID = 128;
  var cellW = Math.max((ext[2] - ext[0]) / GRID, 1e-300), cellH = Math.max((ext[3] - ext[1]) / GRID, 1e-300);
  var cells = new Map(), wide = [];
  function cellIndex(x, y) { return Math.min(GRID - 1, Math.max(0, Math.floor((x - ext[0]) / cellW))) + GRID * Math.min(GRID - 1, Math.max(0, Math.floor((y - ext[1]) / cellH))); }
  for (var j = 0; j < E.length; ++j) {
    if (!isFinite(boxes[4 * j])) continue;
    var c0 = cellIndex(boxes[4 * j], boxes[4 * j + 1]), c1 = cellIndex(boxes[4 * j + 2], boxes[4 * j + 3]);
    var x0 = c0 % GRID, y0 = Math.floor(c0 / GRID), x1 = c1 % GRID, y1 = Math.floor(c1 / GRID);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 256) { wide.push(j); continue; }
    for (var cy = y0; cy <= y1; ++cy) for (var cx = x0; cx <= x1; ++cx) {
      var key = cx + GRID * cy, at = cells.get(key);
      if (!at) { at = []; cells.set(key, at); }
      at.push(j);
    }
  }

  function toScreen(x, y) { return [width / 2 + (x - view.cx) * view.scale, height / 2 - (y - view.cy) * view.scale]; }
  function toWorld(sx, sy) { return [view.cx + (sx - width / 2) / view.scale, view.cy - (sy - height / 2) / view.scale]; }

  function fitTo(minX, minY, maxX, maxY, share) {
    var w = maxX - minX, h = maxY - minY, size = Math.max(w, h);
    if (!(size > 0)) size = Math.max(ext[2] - ext[0], ext[3] - ext[1]) * 1e-3 || 1;
    view.scale = Math.min(width / (w > 0 ? w : size), height / (h > 0 ? h : size)) * share;
    view.cx = (minX + maxX) / 2;
    view.cy = (minY + maxY) / 2;
    redraw();
  }
  function fitAll() { fitTo(ext[0], ext[1], ext[2], ext[3], 0.92); }

  function redraw() { if (!pending) { pending = true; requestAnimationFrame(draw); } }

  // A big drawing moves as the picture of its last whole redraw while the user pans or zooms,
  // with the marks drawn afresh over it, and is drawn whole again once the user pauses.
  var HEAVY = E.length > 20000, cache = document.createElement('canvas'), cacheView = null;
  var settle = 0, quickPending = false;
  function interact() {
    if (!HEAVY || !cacheView) { redraw(); return; }
    if (!quickPending) { quickPending = true; requestAnimationFrame(quickDraw); }
    clearTimeout(settle);
    settle = setTimeout(redraw, 180);
  }
  function quickDraw() {
    quickPending = false;
    var ratio = view.scale / cacheView.scale;
    var wx = cacheView.cx - (cacheView.width / 2) / cacheView.scale;
    var wy = cacheView.cy + (cacheView.height / 2) / cacheView.scale;
    var at = toScreen(wx, wy);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = D.dark ? '#1e1e1e' : '#ffffff';
    ctx.fillRect(0, 0, width, height);
    ctx.drawImage(cache, at[0], at[1], cacheView.width * ratio, cacheView.height * ratio);
    drawMarks();
  }

  function strokePens(map, lineWidth) {
    map.forEach(function (g) {
      var pen = D.pens[g.pen];
      ctx.strokeStyle = pen[0];
      if (pen[2]) { ctx.fillStyle = pen[0]; ctx.fill(g.path); }
      ctx.lineWidth = lineWidth / view.scale;
      // Dashes while they stay few enough to draw at once: so many that they would blur into
      // a line anyway slow every redraw down, and the pen is drawn solid then.
      var dash = pen[1] && !pen[2] ? pen[1].split(' ').map(Number) : [];
      var period = dash.reduce(function (a, b) { return a + b; }, 0);
      if (period > 0 && g.length * view.scale / period > MAX_DASHES) dash = [];
      ctx.setLineDash(dash.map(function (v) { return v / view.scale; }));
      ctx.stroke(g.path);
    });
    ctx.setLineDash([]);
  }

  function draw() {
    pending = false;
    var started = performance.now();
    var s = view.scale;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = D.dark ? '#1e1e1e' : '#ffffff';
    ctx.fillRect(0, 0, width, height);
    ctx.setTransform(dpr * s, 0, 0, -dpr * s, dpr * (width / 2 - view.cx * s), dpr * (height / 2 + view.cy * s));
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.globalAlpha = 0.6;
    ctx.lineWidth = 9 / s;
    ctx.strokeStyle = side === 1 ? D.colours.picked : D.colours.newPen;
    P.forEach(function (p) { ctx.stroke(p.halo[side]); });
    ctx.globalAlpha = 1;
    strokePens(groups[side], 1.2);
    if (side === 2) strokePens(top, 2);
    // Texts and dots in pixels: a text as tall as the drawing has it, a dot always visible.
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    for (var t = 0; t < texts.length; ++t) {
      var e = E[texts[t]];
      if (!(e[0] & side)) continue;
      var o = HEAD + (e[1] === 7 ? 4 : 0), size = e[o + 2] * s;
      if (size < 3 || size > 2000) continue;
      var at = toScreen(e[o], e[o + 1]);
      if (at[0] < -2000 || at[0] > width + 2000 || at[1] < -2000 || at[1] > height + 2000) continue;
      ctx.save();
      ctx.translate(at[0], at[1]);
      ctx.rotate(-e[o + 3] * RAD);
      ctx.font = size + 'px sans-serif';
      ctx.fillStyle = D.pens[e[2]][0];
      ctx.fillText(e[o + 4], 0, 0);
      ctx.restore();
    }
    for (var d = 0; d < dots.length; ++d) {
      var p = E[dots[d]];
      if (!(p[0] & side)) continue;
      var q = toScreen(p[HEAD], p[HEAD + 1]);
      ctx.fillStyle = D.pens[p[2]][0];
      ctx.beginPath();
      ctx.arc(q[0], q[1], p[1] === 6 ? 3 : 1.5, 0, 2 * Math.PI);
      ctx.fill();
    }
    if (HEAVY) {
      cache.width = canvas.width;
      cache.height = canvas.height;
      cache.getContext('2d').drawImage(canvas, 0, 0);
      cacheView = { cx: view.cx, cy: view.cy, scale: view.scale, width: width, height: height };
    }
    drawMarks();
    lastDrawMs = performance.now() - started;
    ++redraws;
  }

  function overlaps(a, b) { return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3]; }

  // The marks in pixels: nodes, near misses, tiny pieces, the crosses, and the numbers placed
  // where they overlap neither another number nor a cross.
  function drawMarks() {
    var marker = D.colours.marker, taken = [], places = [];
    P.forEach(function (p) { var q = toScreen(p.x, p.y); taken.push([q[0] - 5, q[1] - 5, 10, 10]); });
    var dirs = [[1, -1], [1, 1], [-1, -1], [-1, 1], [1, 0], [0, -1], [-1, 0], [0, 1]];
    function place(x, y, w, h, must) {
      for (var ring = 1; ring <= 8; ++ring) {
        for (var k = 0; k < dirs.length; ++k) {
          var dx = dirs[k][0], dy = dirs[k][1], reach = 7 * ring;
          var b = [x + dx * reach - (dx < 0 ? w : dx === 0 ? w / 2 : 0), y + dy * reach - (dy < 0 ? h : dy === 0 ? h / 2 : 0), w, h];
          if (!taken.some(function (t) { return overlaps(t, b); })) { taken.push(b); return b; }
        }
      }
      if (!must) return null;
      var last = [x + 7, y - 7 - h, w, h];
      taken.push(last);
      return last;
    }
    ctx.font = '13px sans-serif';
    P.forEach(function (p) {
      var q = toScreen(p.x, p.y);
      places.push(place(q[0], q[1], ctx.measureText(String(p.n)).width + 2, 13, true));
    });
    ctx.lineWidth = 1.5;
    P.forEach(function (p, i) {
      ctx.strokeStyle = marker;
      ctx.fillStyle = '#ffffff';
      p.nodes.forEach(function (n) {
        var q = toScreen(n[0], n[1]);
        if (q[0] < -8 || q[1] < -8 || q[0] > width + 8 || q[1] > height + 8) return;
        ctx.beginPath(); ctx.arc(q[0], q[1], 3.5, 0, 2 * Math.PI); ctx.fill(); ctx.stroke();
      });
      p.misses.forEach(function (m) {
        var q = toScreen(m[0], m[1]);
        ctx.strokeStyle = D.colours.nearMiss;
        ctx.lineWidth = 2;
        ctx.beginPath(); ctx.arc(q[0], q[1], 7, 0, 2 * Math.PI); ctx.stroke();
        ctx.font = '11px sans-serif';
        var label = format(T.gap, [Number(m[2].toPrecision(4))]);
        var b = place(q[0], q[1], ctx.measureText(label).width, 11, false);
        if (b) { ctx.fillStyle = D.colours.nearMiss; ctx.fillText(label, b[0], b[1] + 9.5); }
        ctx.lineWidth = 1.5;
      });
      ctx.strokeStyle = marker;
      p.tiny.forEach(function (t) {
        var q = toScreen(t[0], t[1]);
        ctx.beginPath(); ctx.moveTo(q[0], q[1] - 6); ctx.lineTo(q[0] + 6, q[1]); ctx.lineTo(q[0], q[1] + 6); ctx.lineTo(q[0] - 6, q[1]); ctx.closePath(); ctx.stroke();
      });
      var q = toScreen(p.x, p.y);
      ctx.lineWidth = i === selected ? 3 : 1.5;
      ctx.beginPath(); ctx.moveTo(q[0] - 5, q[1] - 5); ctx.lineTo(q[0] + 5, q[1] + 5); ctx.moveTo(q[0] + 5, q[1] - 5); ctx.lineTo(q[0] - 5, q[1] + 5); ctx.stroke();
      ctx.lineWidth = 1.5;
      var b = places[i], cx = b[0] + b[2] / 2, cy = b[1] + b[3] / 2;
      if (Math.hypot(cx - q[0], cy - q[1]) > 16) {
        ctx.lineWidth = 0.75; ctx.beginPath(); ctx.moveTo(q[0], q[1]); ctx.lineTo(cx, cy); ctx.stroke(); ctx.lineWidth = 1.5;
      }
      ctx.font = (i === selected ? 'bold ' : '') + '13px sans-serif';
      ctx.lineWidth = 3; ctx.strokeStyle = D.dark ? '#1e1e1e' : '#ffffff';
      ctx.strokeText(String(p.n), b[0] + 1, b[1] + 11);
      ctx.fillStyle = marker; ctx.fillText(String(p.n), b[0] + 1, b[1] + 11);
      ctx.lineWidth = 1.5;
    });
  }

  function segmentDistance(px, py, x1, y1, x2, y2) {
    var dx = x2 - x1, dy = y2 - y1, l = dx * dx + dy * dy;
    var t = l > 0 ? Math.max(0, Math.min(1, ((px - x1) * dx + (py - y1) * dy) / l)) : 0;
    return Math.hypot(px - x1 - t * dx, py - y1 - t * dy);
  }
  function curveDistance(px, py, g, o) {
    var cx = g[o], cy = g[o + 1], r = Math.abs(g[o + 2]), he = g[o + 3], sa = g[o + 4], ea = g[o + 5], ka = g[o + 6] * RAD;
    var sweep = sa === 0 && ea === 360 ? 360 : ea - sa + (ea < sa ? 360 : 0), best = Infinity, last = null;
    for (var k = 0; k <= 96; ++k) {
      var t = (sa + sweep * k / 96) * RAD, u = r * Math.cos(t), v = r * he * Math.sin(t);
      var pt = [cx + u * Math.cos(ka) - v * Math.sin(ka), cy + u * Math.sin(ka) + v * Math.cos(ka)];
      if (last) best = Math.min(best, segmentDistance(px, py, last[0], last[1], pt[0], pt[1]));
      last = pt;
    }
    return best;
  }
  function distanceTo(i, x, y) {
    var e = E[i], k = e[1];
    if (k === 1 || k === 7 || k === 9) return segmentDistance(x, y, e[HEAD], e[HEAD + 1], e[HEAD + 2], e[HEAD + 3]);
    if (k === 2 || k === 3) return curveDistance(x, y, e, HEAD);
    if (k === 5 || k === 6) return Math.hypot(x - e[HEAD], y - e[HEAD + 1]);
    return x >= boxes[4 * i] && x <= boxes[4 * i + 2] && y >= boxes[4 * i + 1] && y <= boxes[4 * i + 3] ? 0 : Infinity;
  }
  // The entity of the side shown under the pointer, within 6 pixels; -1 for none.
  function entityAt(sx, sy) {
    var w = toWorld(sx, sy), reach = 6 / view.scale, best = -1, bestD = reach;
    var c0 = cellIndex(w[0] - reach, w[1] - reach), c1 = cellIndex(w[0] + reach, w[1] + reach), seen = new Set();
    function look(i) {
      if (seen.has(i) || !(E[i][0] & side)) return;
      seen.add(i);
      if (w[0] < boxes[4 * i] - reach || w[0] > boxes[4 * i + 2] + reach || w[1] < boxes[4 * i + 1] - reach || w[1] > boxes[4 * i + 3] + reach) return;
      var d = distanceTo(i, w[0], w[1]);
      if (d <= bestD) { bestD = d; best = i; }
    }
    for (var cy = Math.floor(c0 / GRID); cy <= Math.floor(c1 / GRID); ++cy)
      for (var cx = c0 % GRID; cx <= c1 % GRID; ++cx) (cells.get(cx + GRID * cy) || []).forEach(look);
    wide.forEach(look);
    return best;
  }
  function pointAt(sx, sy) {
    for (var i = 0; i < P.length; ++i) { var q = toScreen(P[i].x, P[i].y); if (Math.hypot(q[0] - sx, q[1] - sy) <= 7) return i; }
    return -1;
  }
  function entityText(i) {
    var e = E[i], k = e[1];
    var from = e[3] > 0 ? format(T.lineOfFile, [e[3]]) : e[8] > 0 ? format(T.pieceOf, [e[8]]) : '';
    var word = k === 1 ? T.kindLine : k === 2 ? T.kindCircle : k === 3 ? T.kindArc : T.kindOther;
    var text = format(T.entity, [from, word, e[4], e[5], e[6] + '-' + e[7]]);
    if (k === 4 || k === 7) text += '\n' + e[HEAD + (k === 7 ? 4 : 0) + 4];
    return text;
  }
  function showTip(text, sx, sy) {
    if (!text) { tip.hidden = true; return; }
    tip.textContent = text;
    tip.hidden = false;
    tip.style.left = Math.min(sx + 14, Math.max(0, width - tip.offsetWidth - 4)) + 'px';
    tip.style.top = Math.min(sy + 14, Math.max(0, height - tip.offsetHeight - 4)) + 'px';
  }

  function select(i) {
    if (i < 0 || i >= P.length) return;
    selected = i;
    var p = P[i];
    Array.prototype.forEach.call(list.children, function (li, k) { li.classList.toggle('selected', k === i); });
    explanation.textContent = p.explain;
    if (p.window) fitTo(p.window[0], p.window[1], p.window[2], p.window[3], 0.85);
    else { view.cx = p.x; view.cy = p.y; redraw(); }
  }
  function setSide(s) {
    side = s;
    toggle.textContent = (s === 2 ? T.after : T.before) + '  \u21c4  ' + (s === 2 ? T.before : T.after);
    toggle.dataset.side = s === 2 ? 'after' : 'before';
    toggle.setAttribute('aria-pressed', s === 2 ? 'true' : 'false');
    redraw();
  }
  function zoomAt(sx, sy, factor) {
    var w = toWorld(sx, sy);
    view.scale = Math.min(1e12, Math.max(1e-12, view.scale * factor));
    view.cx = w[0] - (sx - width / 2) / view.scale;
    view.cy = w[1] + (sy - height / 2) / view.scale;
    interact();
  }

  function resize() {
    dpr = window.devicePixelRatio || 1;
    var first = width === 1 && height === 1;
    width = Math.max(1, stage.clientWidth);
    height = Math.max(1, stage.clientHeight);
    canvas.width = Math.round(width * dpr);
    canvas.height = Math.round(height * dpr);
    if (first) fitAll(); else redraw();
  }

  document.getElementById('title').textContent = D.title;
  document.getElementById('points-title').textContent = T.points;
  document.getElementById('fit').textContent = T.fit;
  document.getElementById('hint').textContent = T.hint;
  var legend = document.getElementById('legend');
  [[D.colours.marker, T.legendPoint], [D.colours.marker, T.legendNode], [D.colours.picked, T.legendPicked],
   [D.colours.newPen, T.legendNewPen], [D.colours.nearMiss, T.legendNearMiss], [D.colours.marker, T.legendTiny]].forEach(function (item) {
    var span = document.createElement('span'), mark = document.createElement('span');
    mark.className = 'mark';
    mark.style.background = item[0];
    span.appendChild(mark);
    span.appendChild(document.createTextNode(item[1]));
    legend.appendChild(span);
  });
  P.forEach(function (p, i) {
    var li = document.createElement('li');
    li.dataset.point = String(p.n);
    li.textContent = p.heading + ': ' + p.what;
    li.title = p.explain;
    li.addEventListener('click', function () { select(i); });
    list.appendChild(li);
  });

  toggle.addEventListener('click', function () { setSide(side === 2 ? 1 : 2); });
  document.getElementById('zoom-in').addEventListener('click', function () { zoomAt(width / 2, height / 2, 1.25); });
  document.getElementById('zoom-out').addEventListener('click', function () { zoomAt(width / 2, height / 2, 1 / 1.25); });
  document.getElementById('fit').addEventListener('click', fitAll);
  canvas.addEventListener('wheel', function (ev) {
    ev.preventDefault();
    var r = canvas.getBoundingClientRect();
    zoomAt(ev.clientX - r.left, ev.clientY - r.top, Math.exp(-ev.deltaY * 0.0015));
  }, { passive: false });
  var drag = null;
  canvas.addEventListener('pointerdown', function (ev) {
    drag = { x: ev.clientX, y: ev.clientY, moved: false };
    canvas.setPointerCapture(ev.pointerId);
  });
  canvas.addEventListener('pointermove', function (ev) {
    var r = canvas.getBoundingClientRect(), sx = ev.clientX - r.left, sy = ev.clientY - r.top;
    if (drag) {
      var dx = ev.clientX - drag.x, dy = ev.clientY - drag.y;
      if (Math.abs(dx) + Math.abs(dy) > 0) {
        drag.moved = true;
        stage.classList.add('dragging');
        view.cx -= dx / view.scale;
        view.cy += dy / view.scale;
        drag.x = ev.clientX;
        drag.y = ev.clientY;
        tip.hidden = true;
        interact();
      }
      return;
    }
    var pi = pointAt(sx, sy);
    if (pi >= 0) { showTip(P[pi].heading + ': ' + P[pi].what, sx, sy); return; }
    var ei = entityAt(sx, sy);
    showTip(ei >= 0 ? entityText(ei) : '', sx, sy);
  });
  canvas.addEventListener('pointerup', function (ev) {
    var r = canvas.getBoundingClientRect();
    if (drag && !drag.moved) { var pi = pointAt(ev.clientX - r.left, ev.clientY - r.top); if (pi >= 0) select(pi); }
    drag = null;
    stage.classList.remove('dragging');
  });
  canvas.addEventListener('pointerleave', function () { tip.hidden = true; });
  window.addEventListener('keydown', function (ev) {
    if (ev.target && ev.target.tagName === 'INPUT') return;
    if (ev.key === '+' || ev.key === '=') zoomAt(width / 2, height / 2, 1.25);
    else if (ev.key === '-' || ev.key === '\u2212') zoomAt(width / 2, height / 2, 1 / 1.25);
    else if (ev.key === '0') fitAll();
    else if (ev.key === 'b' || ev.key === 'a') setSide(ev.key === 'b' ? 1 : 2);
  });
  new ResizeObserver(resize).observe(stage);
  window.addEventListener('resize', resize);

  // For the tests and for anyone who wants to drive the page from its console.
  window.tomarigiView = {
    entities: E.length,
    points: P.length,
    side: function () { return side === 2 ? 'after' : 'before'; },
    view: function () { return { cx: view.cx, cy: view.cy, scale: view.scale, width: width, height: height }; },
    selected: function () { return selected >= 0 ? P[selected].n : 0; },
    window: function (n) { for (var i = 0; i < P.length; ++i) if (P[i].n === n) return P[i].window; return null; },
    redraws: function () { return redraws; },
    lastDrawMs: function () { return lastDrawMs; },
    entityAt: function (sx, sy) { var i = entityAt(sx, sy); return i >= 0 ? entityText(i) : ''; },
    // A redraw with its pixels made (a read of one forces that): its time in milliseconds.
    // A frame while panning or zooming (the last redraw moved, the marks afresh), likewise.
    moveNow: function () { var t = performance.now(); if (cacheView) quickDraw(); else draw(); ctx.getImageData(0, 0, 1, 1); return performance.now() - t; },
    drawNow: function () { var t = performance.now(); draw(); ctx.getImageData(0, 0, 1, 1); return performance.now() - t; }
  };
  setSide(2);
  resize();
})();
)VIEW";
}

}  // namespace tomarigi::cli
