// Drives the browser build (dist/web) in Debian's headless Chromium, as the
// desktop end-to-end runs drive the window: menu -> Theory -> ">" -> Back ->
// Demonstration -> Start (1000 particles) -> Stop -> Save (one zip download)
// -> Finish -> Back -> Exit,
// checking a screenshot at each stop with the desktop tests' checkers
// (tests/e2e/shot.py, colors.py); then the menu of a narrower page, whose
// buttons sit at their design places times the page's scale; then links
// that open a lecture's set-up: a good one (Space starts its run, whose
// saved points are dipole-sim's to the bit) and a bad one (one line in the
// page, the plain start).
// Fails on any console line that is not one of the program's, and on any
// uncaught exception.
//   node browser_test.mjs WEB_FOLDER OUTPUT_FOLDER LINUX_DIPOLE_SIM [DOCS_FOLDER]
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serve } from './lib.mjs';

const [folder, out, linuxSim, docs] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const e2e = path.join(here, '..', 'e2e');
mkdirSync(out, { recursive: true });

const failures = [];
const fail = (what) => { throw new Error(what); };

// --- Screenshot checks (the desktop tests' own) -----------------------------
let shot = '';
const py = (script, ...args) => execFileSync('python3', [path.join(e2e, script), ...args.map(String)]).toString().trim();
const count = (box, ...colors) => py('colors.py', 'count', shot, ...box, ...colors).split(' ').map(Number);
const same = (a, b, box) => py('colors.py', 'same', a, b, ...box) === '1';
const pixelIs = (x, y, color) => count([x, y, x + 1, y + 1], color)[0] === 1;
const ink = (x0, y0, x1, y1) => Number(py('shot.py', shot, 'ink', x0, y0, x1, y1));
const near = (x, design) => x >= design - 4 && x <= design + 6;  // text starts near a design x
const allAtLeast = (min, counts) => counts.every((n) => n >= min);

const GREY = '240,240,240', BLACK = '0,0,0', WHITE = '255,255,255', NAVY = '28,48,88';
const BOX = [1, 1, 1499, 499];        // inside the 1500 x 500 box outline
const CHART = [0, 500, 1000, 1000];   // the energy chart
const DIPOLES = ['0,0,255', '255,0,0', '255,215,0', '0,255,0'];
// Dipole 1's translucent gold as it lies on white; green, purple, brown.
const SERIES = ['255,227,77', '0,128,0', '128,0,128', '165,42,42'];

// --- The browser -------------------------------------------------------------
const server = await serve(folder);
const url = server.url;
const chromium = await launch();
const browser = chromium.browser;

// Everything the page's console gets, and uncaught exceptions.
const consoleLines = [];
const pageErrors = [];
let page;

async function openPage(viewportWidth, viewportHeight, query = '') {
  page = await browser.newPage();
  page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await page.setViewport({ width: viewportWidth, height: viewportHeight });
  await page.goto(url + query, { waitUntil: 'load' });
  // The window's shape, 16:9, when the program has opened it (the canvas
  // is 300 x 150 before).
  await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    return c.width !== 300 && c.height === Math.floor(c.width * 1080 / 1920);
  }, { timeout: 60000 });
}

async function waitFor(name, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  shot = path.join(out, `${name}.png`);
  for (;;) {
    await page.screenshot({ path: shot });
    if (test()) { console.log(`ok: ${name}`); return; }
    if (Date.now() > end) fail(`${name}: the page never showed what it should`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

let scale = 1;
const click = async (x, y) => page.mouse.click(Math.floor(x * scale), Math.floor(y * scale));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

try {
  // A viewport of 1920 x 1080: the canvas at scale 1, the whole viewport (no
  // scroll bar takes a strip of it), where the desktop's design coordinates
  // hold as they are.
  await openPage(1920, 1080);
  const size = await page.evaluate(() => [document.documentElement.clientWidth,
    document.getElementById('canvas').width, document.getElementById('canvas').height]);
  if (size[0] !== 1920 || size[1] !== 1920 || size[2] !== 1080)
    fail(`canvas ${size[1]} x ${size[2]} on a page ${size[0]} wide`);
  console.log(`ok: canvas ${size[1]} x ${size[2]}, the whole viewport`);

  await waitFor('menu', () => pixelIs(760, 610, GREY) && near(ink(340, 100, 1500, 145), 400));
  if (docs) copyFileSync(shot, path.join(docs, 'web.png'));

  await click(950, 740);   // Theory: the page at (365, 122), 1188 x 780
  await waitFor('theory_page1', () => pixelIs(367, 124, NAVY) && pixelIs(360, 124, WHITE));
  await click(1185, 955);  // ">"
  await waitFor('theory_page2', () => !same(path.join(out, 'theory_page1.png'), shot, [365, 122, 1553, 902]));
  await click(1500, 960);  // Back
  await waitFor('menu_again', () => pixelIs(760, 610, GREY) && near(ink(340, 100, 1500, 145), 400));

  await click(950, 640);   // Demonstration
  await waitFor('demo', () => pixelIs(1010, 810, GREY) && pixelIs(0, 250, BLACK) && count(BOX, BLACK)[0] === 0);
  // Drag the particle-count slider (track x 1600..1849, y 50..59) to ~1000.
  await page.mouse.move(1602, 55);
  await page.mouse.down();
  for (const x of [1630, 1660, 1690, 1710, 1725]) { await page.mouse.move(x, 55); await sleep(50); }
  await page.mouse.up();
  await sleep(300);
  await click(1125, 835);  // Start
  await sleep(1500);
  await waitFor('running', () => allAtLeast(500, count(BOX, BLACK)) && allAtLeast(3, count(BOX, ...DIPOLES)) &&
    allAtLeast(20, count(CHART, ...SERIES)));
  const first = shot;
  await sleep(700);
  await waitFor('running_later', () => !same(first, shot, BOX) && !same(first, shot, CHART));

  await click(1425, 835);  // Stop: the box stands still
  await sleep(500);
  await waitFor('paused', () => true);
  const paused = shot;
  await sleep(300);
  await waitFor('paused_later', () => same(paused, shot, BOX));

  // Save: one download, a zip archive of the save's files (the CSV, the
  // chart's PNG, the histograms, the slide), which Python's zipfile reads
  // back whole (every CRC checked); its files go to a folder of their own.
  const downloads = path.join(out, 'downloads');
  mkdirSync(downloads, { recursive: true });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const unzip = 'import sys, zipfile\n' +
    'z = zipfile.ZipFile(sys.argv[1])\n' +
    'assert z.testzip() is None\n' +
    'z.extractall(sys.argv[2])\n' +
    'print("|".join(sorted(z.namelist())))\n';
  const saveRun = async () => {
    const before = new Set(readdirSync(downloads));
    await click(1527, 1003);  // Save, at the end of the time-warp's row
    let saved = [];
    for (let i = 0; i < 100 && saved.length < 1; i++) {
      await sleep(200);
      saved = readdirSync(downloads).filter((f) => !before.has(f) && /^dipoles-.*\.(csv|png|zip)$/.test(f));
    }
    if (saved.length !== 1 || !saved[0].endsWith('.zip'))
      fail(`the save downloaded ${JSON.stringify(readdirSync(downloads))}`);
    const stem = saved[0].replace(/\.zip$/, '');
    const folder = path.join(downloads, stem);
    const names = execFileSync('python3', ['-c', unzip, path.join(downloads, saved[0]), folder]).toString().trim();
    const want = [`${stem}-histograms.csv`, `${stem}-slide.png`, `${stem}.csv`, `${stem}.png`].join('|');
    if (names !== want) fail(`the archive holds ${names}, not ${want}`);
    return [path.join(stem, `${stem}.csv`), path.join(stem, `${stem}.png`)];
  };
  if (await page.evaluate(() => document.documentElement.lang) !== 'ru') fail('the page\'s lang is not ru');
  const saved = await saveRun();
  const csv = readFileSync(path.join(downloads, saved[0]), 'utf8').split('\n');
  const png = readFileSync(path.join(downloads, saved[1]));
  if (!csv[0].startsWith('time,kinetic1,kinetic2,') || csv.length < 100 ||
      png.subarray(1, 4).toString() !== 'PNG') fail(`the saved files are not a run's CSV and a PNG`);
  console.log(`ok: saved ${saved.join(', ')} (${csv.length - 2} points)`);
  await click(1125, 835);  // Finish: the box keeps the run's end, the chart of the run stays
  await waitFor('finished', () => allAtLeast(500, count(BOX, BLACK)) && allAtLeast(20, count(CHART, ...SERIES)));
  await click(1125, 935);  // Back
  await waitFor('menu_from_demo', () => pixelIs(760, 610, GREY) && pixelIs(10, 10, WHITE));

  await click(950, 940);   // Exit
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined, { timeout: 30000 });
  const ended = await page.evaluate(() => [document.body.dataset.exitStatus, document.getElementById('note').hidden,
    document.getElementById('note').textContent]);
  if (ended[0] !== '0' || ended[1]) fail(`the page reports the end as ${JSON.stringify(ended)}`);
  console.log(`ok: the program ended with status 0 ("${ended[2]}")`);
  await page.close();

  // A viewport of 1280 x 720: scale 2/3; the Theory button where the scale
  // puts it, the page scaled with the rest.
  await openPage(1280, 720);
  scale = 1280 / 1920;
  const width = await page.evaluate(() => document.getElementById('canvas').width);
  if (width !== 1280) fail(`canvas ${width} wide on a page 1280 wide`);
  const at = (x, y) => [Math.floor(x * scale), Math.floor(y * scale)];
  await waitFor('menu_1280', () => pixelIs(...at(760, 610), GREY));
  await click(950, 740);   // Theory
  await waitFor('theory_1280', () => pixelIs(...at(370, 126), NAVY) && pixelIs(...at(355, 126), WHITE));
  await page.close();

  // A viewport of 1905 x 1080 (a window with a scroll bar's strip less):
  // the canvas is as wide as the viewport, 16:9, in its middle; the page
  // has no scroll bar.
  await openPage(1905, 1080);
  const fit = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return [c.width, c.height, r.left, r.top, document.documentElement.scrollHeight, window.innerHeight];
  });
  if (fit[0] !== 1905 || fit[1] !== 1071 || fit[2] !== 0 || Math.abs(fit[3] - 4.5) > 0.5 || fit[4] > fit[5])
    fail(`canvas ${fit[0]} x ${fit[1]} at (${fit[2]}, ${fit[3]}) in a 1905 x 1080 viewport, page ${fit[4]} high`);
  console.log(`ok: canvas ${fit[0]} x ${fit[1]} at (${fit[2]}, ${fit[3]}), no scroll bar`);
  await page.close();

  // A link to a lecture's set-up: the demonstration, not started, in
  // English; Space starts the scenario's run with the link's seed, and its
  // saved points are those of dipole-sim for the same scenario and seed.
  scale = 1;
  await openPage(1920, 1080, '?scenario=equipartition&seed=7&lang=en');
  // Not started: the set-up Start builds, the 300 x 300 box drawn 500 x 500.
  await waitFor('link', () => pixelIs(1010, 810, GREY) && count([3, 3, 497, 497], BLACK)[0] > 100);
  const setUp = shot;
  const lang = await page.evaluate(() => document.documentElement.lang);
  if (lang !== 'en') fail(`the page's lang is ${lang} in English`);
  console.log('ok: the page\'s lang follows the language');
  await page.keyboard.press('2');  // ×10: the window holds the run's first points when it is saved
  await page.keyboard.press('Space');
  await waitFor('link_running', () => allAtLeast(100, count([3, 3, 497, 497], BLACK)) &&
    !same(setUp, shot, [3, 3, 497, 497]));
  await sleep(3000);
  await page.keyboard.press('Space');  // Stop
  const linked = await saveRun();
  const windowCsv = readFileSync(path.join(downloads, linked[0]), 'utf8').split('\n');
  const simCsv = execFileSync(linuxSim, ['--scenario', 'equipartition', '--seed', '7', '--steps', '1000', '--csv'],
    { stdio: ['ignore', 'pipe', 'ignore'] }).toString().split('\n');
  if (windowCsv.length < 1002) fail(`the linked run saved only ${windowCsv.length - 2} points`);
  const differ = windowCsv.slice(0, 1001).findIndex((line, i) => line !== simCsv[i]);
  if (differ >= 0) fail(`the browser's run and dipole-sim differ at line ${differ}: ${windowCsv[differ]} / ${simCsv[differ]}`);
  console.log('ok: the linked run\'s first 1000 points are dipole-sim\'s, to the bit');
  await page.close();

  // A link in projector mode: the buttons outlined.
  await openPage(1920, 1080, '?projector=1');
  await waitFor('projector', () => pixelIs(751, 601, BLACK) && pixelIs(760, 610, GREY));
  await page.close();

  // A bad link: one line in the page, and the plain start (the menu).
  await openPage(1920, 1080, '?scenario=lecture');
  await waitFor('bad_link', () => pixelIs(760, 610, GREY));
  const note = await page.evaluate(() => document.body.dataset.note || '');
  if (!note.includes("--scenario: 'lecture' is an unknown scenario")) fail(`the bad link's line: "${note}"`);
  console.log(`ok: a bad link says "${note}"`);
  await page.close();
} catch (e) {
  failures.push(String(e.message || e));
} finally {
  await chromium.close();
  server.stop();
}

// The program's only console lines (as in the Windows suite): the energy
// target before a failed rescaling, the chart backend's load-time warning.
const PROGRAM_LINES = [/^(log|error): -?([0-9][0-9.e+-]*|inf|nan)$/, /^error: chart\.chart_backend is still in development/];
const others = consoleLines.filter((line) => !PROGRAM_LINES.some((p) => p.test(line)));
if (others.length > 0) failures.push(`console lines not the program's:\n  ${others.join('\n  ')}`);
if (pageErrors.length > 0) failures.push(`uncaught exceptions:\n  ${pageErrors.join('\n  ')}`);
if (failures.length > 0) {
  console.log(`FAIL: ${failures.join('\nFAIL: ')}`);
  process.exit(1);
}
console.log(`ok: ${consoleLines.length} console lines, all the program's; no uncaught exception`);
