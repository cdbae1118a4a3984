// The view's page in a real browser: Debian's Chromium, driven through playwright-core (which
// never downloads a browser of its own). For each drawing the page must load without a script
// error and without asking for anything outside itself, list every point the run reached, zoom
// to a point's stretch when it is clicked, switch between before and after, zoom with the wheel,
// and name the entity under the pointer. A drawing of 100,000 lines is loaded too; the time of a
// redraw is printed, not judged (speed belongs to the benchmarks).
//
//   node view_test.mjs --cli tomarigi-cli --data tests/data
//   node view_test.mjs --cli tomarigi-cli --screenshot OUT.png --input IN [--point K]
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, word, i, all) => {
    if (word.startsWith('--')) pairs.push([word.slice(2), all[i + 1]]);
    return pairs;
  }, []));
const browserPath = process.env.TOMARIGI_CHROMIUM || '/usr/bin/chromium';
const scratch = mkdtempSync(join(tmpdir(), 'tomarigi-view-'));
let failures = 0;

function check(condition, what) {
  if (!condition) {
    failures += 1;
    console.error(`FAIL ${what}`);
  }
}

function cli(...words) {
  return execFileSync(args.cli, words, { encoding: 'utf8', maxBuffer: 1 << 30, env: { ...process.env, LANG: 'C' } });
}

// The page of input, written by the companion; its file and the points explain reports.
function page(input, name) {
  const html = join(scratch, `${name}.html`);
  cli('view', '--lang', 'en', input, '-o', html);
  const points = JSON.parse(cli('explain', '--json', input)).points.map((p) => p.number);
  return { html, points };
}

async function open(browser, html) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const tab = await context.newPage();
  const errors = [];
  const outside = [];
  tab.on('pageerror', (error) => errors.push(String(error)));
  tab.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  tab.on('request', (request) => { if (!request.url().startsWith('file:')) outside.push(request.url()); });
  await tab.goto(pathToFileURL(html).href);
  await tab.waitForFunction(() => window.tomarigiView && window.tomarigiView.redraws() > 0);
  return { context, tab, errors, outside };
}

// Where a point of the drawing is on the page.
async function screenPoint(tab, x, y) {
  const box = await tab.locator('#canvas').boundingBox();
  const v = await tab.evaluate(() => window.tomarigiView.view());
  return [box.x + v.width / 2 + (x - v.cx) * v.scale, box.y + v.height / 2 - (y - v.cy) * v.scale];
}

async function testDrawing(browser, input, name, hover) {
  const { html, points } = page(input, name);
  const { context, tab, errors, outside } = await open(browser, html);
  const listed = await tab.$$eval('#points li[data-point]', (items) => items.map((li) => Number(li.dataset.point)));
  check(JSON.stringify(listed) === JSON.stringify(points), `${name}: listed ${listed} for points ${points}`);
  for (const n of points) {
    await tab.click(`#points li[data-point="${n}"]`);
    await tab.waitForFunction((k) => window.tomarigiView.selected() === k, n);
    await tab.evaluate(() => window.tomarigiView.drawNow());
    const v = await tab.evaluate(() => window.tomarigiView.view());
    const w = await tab.evaluate((k) => window.tomarigiView.window(k), n);
    const text = await tab.textContent('#explanation');
    check(text.length > 0, `${name}: point ${n} shows no explanation`);
    if (!w) continue;
    // The point's window is whole on the canvas and fills most of it in one direction.
    const [cx, cy] = [(w[0] + w[2]) / 2, (w[1] + w[3]) / 2];
    const near = Math.max(w[2] - w[0], w[3] - w[1], 1e-9) * 1e-6;
    check(Math.abs(v.cx - cx) <= near && Math.abs(v.cy - cy) <= near, `${name}: point ${n} not centred`);
    const sw = (w[2] - w[0]) * v.scale, sh = (w[3] - w[1]) * v.scale;
    check(sw <= v.width + 1 && sh <= v.height + 1, `${name}: point ${n} window larger than the canvas`);
    check(sw >= 0.8 * v.width || sh >= 0.8 * v.height, `${name}: point ${n} not zoomed to (${sw} x ${sh})`);
  }
  // Before and after.
  const sideBefore = await tab.evaluate(() => window.tomarigiView.side());
  await tab.click('#toggle');
  const sideAfter = await tab.evaluate(() => window.tomarigiView.side());
  check(sideBefore === 'after' && sideAfter === 'before', `${name}: the toggle went from ${sideBefore} to ${sideAfter}`);
  await tab.click('#toggle');
  // The wheel and the buttons zoom; the marks stay as they are drawn in pixels.
  await tab.click('#fit');
  const whole = await tab.evaluate(() => window.tomarigiView.view().scale);
  const box = await tab.locator('#canvas').boundingBox();
  await tab.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await tab.mouse.wheel(0, -400);
  await tab.waitForFunction((s) => window.tomarigiView.view().scale > s, whole);
  await tab.click('#zoom-out');
  await tab.click('#zoom-in');
  await tab.keyboard.press('+');
  const zoomed = await tab.evaluate(() => window.tomarigiView.view().scale);
  check(zoomed > whole, `${name}: the wheel, + and - did not zoom in (${whole} -> ${zoomed})`);
  // The entity under the pointer, on either side.
  for (const h of hover || []) {
    await tab.click('#fit');
    if ((await tab.evaluate(() => window.tomarigiView.side())) !== h.side) await tab.click('#toggle');
    await tab.evaluate(() => window.tomarigiView.drawNow());
    const [sx, sy] = await screenPoint(tab, h.x, h.y);
    await tab.mouse.move(sx, sy);
    await tab.waitForFunction(() => !document.getElementById('tip').hidden);
    const tip = await tab.textContent('#tip');
    check(tip.includes(h.text), `${name}: the tip at (${h.x}, ${h.y}) ${h.side} says "${tip}", not "${h.text}"`);
    await tab.mouse.move(1, 1);
  }
  check(errors.length === 0, `${name}: script errors ${errors.join(' | ')}`);
  check((await tab.evaluate(() => window.viewErrors.length)) === 0, `${name}: errors kept by the page`);
  check(outside.length === 0, `${name}: asked for ${outside.join(', ')}`);
  await context.close();
}

// 100,000 lines as a floor plan of many rooms has them: a grid of 250 by 200 cells of 4 by 5,
// each cell with a wall along its bottom and one along its left side, and 16 points on walls.
async function testLarge(browser) {
  const lines = ['lg0', 'ly0', 'lc2', 'lt1'];
  for (let k = 1; k <= 16; ++k) lines.push(`hp${k} ${k * 57 + 1.5} ${k * 60 + 0.1}`);
  lines.push('lc5', 'lt1');
  for (let i = 0; i < 250; ++i) {
    for (let j = 0; j < 200; ++j) {
      const x = i * 4, y = j * 5;
      lines.push(`${x} ${y} ${x + 4} ${y}`, `${x} ${y} ${x} ${y + 5}`);
    }
  }
  const input = join(scratch, 'large.txt');
  writeFileSync(input, lines.join('\r\n') + '\r\n');
  const { html, points } = page(input, 'large');
  const started = Date.now();
  const { context, tab, errors } = await open(browser, html);
  const loaded = Date.now() - started;
  const count = await tab.evaluate(() => window.tomarigiView.entities);
  check(count >= 100000, `large: ${count} entities drawn`);
  const listed = await tab.$$eval('#points li[data-point]', (items) => items.length);
  check(listed === points.length, `large: ${listed} points listed of ${points.length}`);
  const draws = [];
  for (let k = 0; k < 5; ++k) draws.push(await tab.evaluate(() => window.tomarigiView.drawNow()));
  await tab.click('#points li[data-point="3"]');
  draws.push(await tab.evaluate(() => window.tomarigiView.drawNow()));
  const moves = [];
  for (let k = 0; k < 5; ++k) moves.push(await tab.evaluate(() => window.tomarigiView.moveNow()));
  console.log(`large: 100,000 lines, page loaded and drawn in ${loaded} ms; redraws ${draws.map((d) => d.toFixed(1)).join(', ')} ms; frames while moving ${moves.map((d) => d.toFixed(1)).join(', ')} ms`);
  check(errors.length === 0, `large: script errors ${errors.join(' | ')}`);
  await context.close();
}

// The picture of a tall, narrow drawing, drawn narrow in the mode with the longest titles: as
// the browser lays its texts out, every title stays within its panel and the picture.
async function testTitlesFit(browser) {
  const lines = ['lg0', 'ly0', 'lc2', 'lt1', 'hp1 5 500', 'lc5', '0 0 10 0', '0 1000 10 1000',
    '0 0 0 1000', '5 0 5 1000', '10 0 10 1000'];
  const input = join(scratch, 'tall.txt');
  writeFileSync(input, lines.join('\r\n') + '\r\n');
  for (const [width, view] of [['240', '--both'], ['240', '--after'], ['600', '--both']]) {
    const svg = join(scratch, `tall-${width}${view}.svg`);
    cli('render', '--lang', 'en', '--mode', '3', input, '-o', svg, '--width', width, view);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const tab = await context.newPage();
    await tab.goto(pathToFileURL(svg).href);
    const outside = await tab.evaluate(() => {
      const out = [];
      let seen = 0;
      const svgBox = document.documentElement.getBBox();
      const width = Number(document.documentElement.getAttribute('width'));
      document.querySelectorAll('g.panel').forEach((panel) => {
        const r = panel.querySelector('rect').getBBox();
        panel.querySelectorAll(':scope > text').forEach((t) => {
          seen += 1;
          const b = t.getBBox();
          if (b.x < r.x - 0.5 || b.x + b.width > r.x + r.width + 0.5) out.push(`${t.textContent} (${b.x}+${b.width} in ${r.x}+${r.width})`);
        });
      });
      document.querySelectorAll(':scope > text, g.close-up > text').forEach((t) => {
        const b = t.getBBox();
        if (b.x + b.width > width + 0.5) out.push(`${t.textContent} (${b.x}+${b.width} of ${width})`);
      });
      return out.concat(svgBox.width > 0 && seen >= 2 ? [] : ['no titles found']);
    });
    check(outside.length === 0, `tall at ${width} ${view}: titles cut: ${outside.join(' | ')}`);
    await context.close();
  }
}

async function screenshot(browser) {
  const html = join(scratch, 'shot.html');
  cli('view', '--lang', 'en', args.input, '-o', html);
  const { context, tab, errors } = await open(browser, html);
  if (args.point) {
    await tab.click(`#points li[data-point="${args.point}"]`);
    await tab.evaluate(() => window.tomarigiView.drawNow());
  }
  await tab.screenshot({ path: args.screenshot });
  check(errors.length === 0, `screenshot: script errors ${errors.join(' | ')}`);
  await context.close();
}

const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: ['--no-sandbox'] });
try {
  if (args.screenshot) {
    await screenshot(browser);
  } else {
    const data = args.data;
    await testDrawing(browser, join(data, 'engine', 'worked.in.txt'), 'worked', [
      { side: 'before', x: 15, y: 0, text: 'line 8: line, colour 5, line type 3, layer 0-0' },
      { side: 'after', x: 15, y: 0, text: 'piece of point 1: line, colour 5, line type 3' },
      { side: 'after', x: 50, y: 0, text: 'piece of point 1: line, colour 2, line type 3' },
      { side: 'after', x: 30, y: 5, text: 'line 10: line, colour 3, line type 3' },
    ]);
    await testDrawing(browser, join(data, 'engine', 'two_points.in.txt'), 'two_points', null);
    await testDrawing(browser, join(data, 'engine', 'line_alone_and_miss.in.txt'), 'line_alone_and_miss', null);
    await testDrawing(browser, join(data, 'cli', 'text_escape.in.txt'), 'text_escape', null);
    await testDrawing(browser, join(data, 'cli', 'diagnostics', 'short_of_line.in.txt'), 'short_of_line', null);
    await testDrawing(browser, join(data, 'corpus', 'storefront_details.txt'), 'storefront_details', null);
    await testDrawing(browser, join(data, 'corpus', 'elliptical_arcs.txt'), 'elliptical_arcs', null);
    await testTitlesFit(browser);
    await testLarge(browser);
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
if (failures > 0) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('view: every check passed');
