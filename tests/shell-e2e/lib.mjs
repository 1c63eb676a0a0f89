// Harness for driving the real shell under Xvfb. Every test gets its own data, cache, config
// and temporary folders, so runs never see each other's stored state.
//
//   const shell = await startShell();          // through WebKitWebDriver
//   await shell.execute('return navigator.userAgent');
//   await shell.invoke('local_data_dir');      // a page call through the bridge
//   await shell.close();
//
//   const proc = await launchShell();          // the plain program, for exit codes
//   await proc.closeWindow(); await proc.exited;
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '../..');
export const BUILD_DIR = process.env.KX_BUILD_DIR ?? path.join(ROOT, 'build');
export const SHELL_BINARY = path.join(BUILD_DIR, 'shell', 'kalvendrix');
export const X11_CLOSE = process.env.KX_X11_CLOSE ?? path.join(BUILD_DIR, 'x11-close');
export const WINDOW_TITLE = 'Kalvendrix \u00b7 Dravelle';
export const LOCAL_ORIGIN = 'kalvendrix://app.localhost';
export const WEB = path.join(ROOT, 'web');

const run = promisify(execFile);
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

/** Fresh per-test folders; pass `keep` to reuse an earlier set (a restart). */
/** The printer's side of a raw print queue on loopback: every connection is one job. */
export async function rawPrinterListener(port) {
  const jobs = [];
  const server = createServer((socket) => {
    const parts = [];
    socket.on('data', (chunk) => parts.push(chunk));
    socket.on('end', () => jobs.push(Buffer.concat(parts)));
    socket.on('error', () => undefined);
  });
  await new Promise((resolve, reject) => server.listen(port, '127.0.0.1', resolve).once('error', reject));
  return { jobs, port: server.address().port, close: () => new Promise((resolve) => server.close(resolve)) };
}

export function makeHome(keep) {
  if (keep) return keep;
  const base = mkdtempSync(path.join(tmpdir(), 'kx-shell-'));
  const dirs = {
    base,
    XDG_DATA_HOME: path.join(base, 'data'),
    XDG_CACHE_HOME: path.join(base, 'cache'),
    XDG_CONFIG_HOME: path.join(base, 'config'),
    TMPDIR: path.join(base, 'tmp'),
  };
  for (const [k, v] of Object.entries(dirs)) if (k !== 'base') mkdirSync(v, { recursive: true });
  return dirs;
}

function envFor(home, extra) {
  const { base: _base, ...xdg } = home;
  return { ...process.env, ...xdg, NO_AT_BRIDGE: '1', ...extra };
}

export async function waitFor(check, { timeoutMs = 20000, intervalMs = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const v = await check();
      if (v) return v;
    } catch (e) {
      lastError = e;
    }
    await sleep(intervalMs);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
}

/** `waitFor` named by what is awaited first, as the window checks read: `until('the page', check)`. */
export function until(what, check, timeoutMs = 20000) {
  return waitFor(check, { what, timeoutMs });
}

/**
 * The application's own sources (`contents`, importing from web/) compiled into one script a
 * test runs inside a built page, its names under `globalName`; `options` adds bundler settings.
 */
export async function pageScript(contents, { loader = 'ts', globalName, ...options }) {
  const { build } = createRequire(path.join(WEB, 'package.json'))('esbuild');
  const result = await build({
    stdin: { contents, resolveDir: WEB, loader },
    bundle: true,
    write: false,
    format: 'iife',
    globalName,
    platform: 'browser',
    banner: { js: 'var process = { env: { NODE_ENV: "production" } };' },
    define: { 'process.env.NODE_ENV': '"production"' },
    logLevel: 'silent',
    ...options,
  });
  return result.outputFiles[0].text;
}

/** X11 window ids whose title is the shell's, optionally of one process. */
export async function findWindows(pid) {
  const args = ['search', '--onlyvisible', '--name', `^${WINDOW_TITLE}$`];
  if (pid) args.splice(1, 0, '--pid', String(pid));
  try {
    const { stdout } = await run('xdotool', args);
    return stdout.split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

export async function windowGeometry(id) {
  const { stdout } = await run('xwininfo', ['-id', id]);
  const width = Number(/Width:\s+(\d+)/.exec(stdout)?.[1]);
  const height = Number(/Height:\s+(\d+)/.exec(stdout)?.[1]);
  const hints = (await run('xprop', ['-id', id, 'WM_NORMAL_HINTS'])).stdout;
  const min = /program specified minimum size: (\d+) by (\d+)/.exec(hints);
  return { width, height, minWidth: Number(min?.[1]), minHeight: Number(min?.[2]) };
}

/** The process ids whose parent is `pid`. */
export async function childPids(pid) {
  try {
    const { stdout } = await run('pgrep', ['-P', String(pid)]);
    return stdout.split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

async function stopProcess(child, graceMs = 5000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), graceMs);
  await exited;
  clearTimeout(timer);
}

/**
 * Spawns a program that dies with this test process: a test file killed at its time limit
 * must not leave a stand-in holding the fixed address or a window holding the instance lock.
 */
export function spawnTied(command, args, options) {
  return spawn('setpriv', ['--pdeathsig', 'SIGTERM', command, ...args], options);
}

/** Starts the shell as a plain program (no automation). */
export async function launchShell({ home, env = {} } = {}) {
  const dirs = makeHome(home);
  const child = spawnTied(SHELL_BINARY, [], { env: envFor(dirs, env), stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, stderr })));
  return {
    child,
    home: dirs,
    exited,
    get stderr() { return stderr; },
    async window() {
      return waitFor(async () => (await findWindows(child.pid))[0], { what: 'the shell window' });
    },
    async closeWindow() {
      const id = await this.window();
      await run(X11_CLOSE, [id]);
    },
    kill(signal = 'SIGKILL') { child.kill(signal); },
  };
}

/** Starts WebKitWebDriver, which starts the shell with automation switched on. */
export async function startShell({ home, env = {}, binary = SHELL_BINARY } = {}) {
  const dirs = makeHome(home);
  const port = await freePort();
  const driver = spawnTied('WebKitWebDriver', [`--port=${port}`], {
    env: envFor(dirs, { KALVENDRIX_AUTOMATION: '1', ...env }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driver.stderr.on('data', (d) => { driverLog += d; });
  const base = `http://127.0.0.1:${port}`;

  async function wd(method, route, body) {
    const res = await fetch(`${base}${route}`, {
      signal: AbortSignal.timeout(method === 'DELETE' ? 10000 : 60000),
      method,
      headers: body ? { 'content-type': 'application/json' } : undefined,
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await res.json().catch(() => ({}));
    if (!res.ok) {
      // The driver's error name says more than its message, which WebKit's driver often leaves empty.
      const err = new Error(`${method} ${route}: ${[json?.value?.error, json?.value?.message].filter(Boolean).join(': ') || res.status}`);
      err.webdriver = json?.value;
      throw err;
    }
    return json.value;
  }

  await waitFor(async () => (await fetch(`${base}/status`)).ok, { what: 'WebKitWebDriver' });
  const created = await wd('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
  });
  const sid = created.sessionId;

  const shell = {
    home: dirs,
    sessionId: sid,
    /** The driver's process: the shell it started is its child. */
    driverPid: driver.pid,
    get driverLog() { return driverLog; },
    wd,
    async url() { return wd('GET', `/session/${sid}/url`); },
    async navigate(url) { return wd('POST', `/session/${sid}/url`, { url }); },
    async execute(script, args = []) {
      return wd('POST', `/session/${sid}/execute/sync`, { script, args });
    },
    async executeAsync(script, args = []) {
      return wd('POST', `/session/${sid}/execute/async`, { script, args });
    },
    /** A page call through the shell bridge: {ok, value} or {ok: false, error}. */
    async invoke(cmd, args = {}) {
      return shell.executeAsync(
        `const [cmd, args, done] = arguments;
         window.__KALVENDRIX__.invoke(cmd, args).then(
           (value) => done({ ok: true, value }),
           (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error) }));`,
        [cmd, args],
      );
    },
    async waitForPage(pathPrefix, timeoutMs = 20000) {
      return waitFor(async () => {
        const u = await shell.url();
        const ready = await shell.execute('return document.readyState');
        return u.startsWith(`${LOCAL_ORIGIN}${pathPrefix}`) && ready === 'complete' ? u : null;
      }, { timeoutMs, what: `page ${pathPrefix}` });
    },
    async window() { return waitFor(async () => (await findWindows())[0], { what: 'the shell window' }); },
    async close({ keepHome = false } = {}) {
      // The shell the driver started must not outlive the test, even when the session is gone.
      const children = await childPids(driver.pid);
      try { await wd('DELETE', `/session/${sid}`); } catch { /* the shell may be gone already */ }
      await stopProcess(driver);
      for (const pid of children) { try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ } }
      if (!keepHome) removeHome(dirs);
    },
  };
  return shell;
}

export function removeHome(home) {
  // Best effort: a web process still exiting may write its cache while we remove it.
  try {
    rmSync(home.base, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  } catch { /* left for the system's temporary-file clean-up */ }
}
