// Opens the browser benchmark's page in Debian's headless Chromium and
// prints its result lines.
//   node run.mjs FOLDER   (FOLDER holds dipole-bench-web.html and its files)
import { launch, serve } from '../../tests/web/lib.mjs';

const server = await serve(process.argv[2]);
const chromium = await launch();
let status = 1;
try {
  const page = await chromium.browser.newPage();
  page.on('console', (m) => console.log(m.text()));
  page.on('pageerror', (e) => console.log(`uncaught: ${e}`));
  await page.setViewport({ width: 1920, height: 1080 });
  await page.goto(`${server.url}dipole-bench-web.html`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined, { timeout: 120000 });
  status = Number(await page.evaluate(() => document.body.dataset.exitStatus));
} finally {
  await chromium.close();
  server.stop();
}
process.exit(status);
