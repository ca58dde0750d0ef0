// Shared by the scripts that drive a page of the browser build in Debian's
// headless Chromium (browser_test.mjs, bench/web/run.mjs).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// Flags that work as root on a machine without a GPU or a network.
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Serves `folder` over HTTP on 127.0.0.1 (python's http.server, as the
// README tells users to); resolves to { url, stop }.
export function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`the web server ended (${code})`)));
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const port = /port (\d+)/.exec(text);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
    });
  });
}

// Starts Chromium with a new, empty profile; close() ends it and removes
// the profile.
export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), 'dipole-web-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [...CHROMIUM_ARGS, '--window-size=1920,1080'],
    userDataDir: profile,
    defaultViewport: null,
  });
  return {
    browser,
    close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}
