// Start-up and memory of the shell beside `chromium --app` and a bare WebKitGTK window, all
// showing the sign-in page (the shell from its own pages, the two peers from the stand-in's
// origin on loopback). A benchmark, not a timed test. Run under Xvfb, one at a time with the
// other suites that start the stand-in:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node tests/shell-e2e/bench/startup.bench.mjs
//
// Bounded by default (one cold and one warm start per program); KX_FULL=1 takes the median of
// five of each. Cold: a fresh profile; warm: the same profile started again. "Answers input" is
// the first typed character shown in the sign-in page's email field, typed from the first paint on.
// Then the shell signed in to the demo shop walks the owner's pages (40 page changes, KX_FULL=1
// 500) and its tree's PSS is taken again, 10 s after coming back to the dashboard.
import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { BUILD_DIR, LOCAL_ORIGIN, SHELL_BINARY, makeHome, removeHome, sleep } from '../lib.mjs';
import { startCloud } from '../cloud.mjs';
import { OWNER_PAGES, settledText } from '../ownerPages.mjs';
import { signedInShell } from '../signedInShell.mjs';

const FULL = process.env.KX_FULL === '1';
const RUNS = Number(process.env.KX_BENCH_RUNS ?? (FULL ? 5 : 1));
const IDLE_MS = 10_000;
const HERE = path.dirname(new URL(import.meta.url).pathname);
const BARE = path.join(BUILD_DIR, 'bare-webview');
const FIRST_PAINT = path.join(BUILD_DIR, 'first-paint');
// Inside the sign-in page's "Log in" button at 1280 × 800: its colour means the page is painted.
const PAINTED = ['760', '540', '1450D2'];
// Inside the email field, where typed text shows: the field sits 11 px lower in the peers, whose
// page from the stand-in's origin has a line more above it.
const EMAIL_FIELD = ['760', '387'];
const PAGE_CHANGES = Number(process.env.KX_BENCH_PAGE_CHANGES ?? (FULL ? 500 : 40));

function buildHelpers() {
  const webkit = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1', 'gtk+-3.0']).toString().trim().split(/\s+/);
  execFileSync('cc', ['-O2', '-o', BARE, path.join(HERE, 'bare-webview.c'), ...webkit]);
  execFileSync('cc', ['-O2', '-o', FIRST_PAINT, path.join(HERE, 'first-paint.c'), '-lX11', '-lXtst']);
}

function envFor(home, extra = {}) {
  const { base, ...dirs } = home;
  return { ...process.env, HOME: base, ...dirs, ...extra };
}

/** The programs compared: how each is started on a given profile. */
function peers(cloud) {
  const url = `${cloud.origin}/login/`;
  return {
    kalvendrix: (home) => spawn(SHELL_BINARY, [], { env: envFor(home, cloud.shellEnv()), stdio: 'ignore' }),
    'chromium --app': (home) => spawn('chromium', [
      `--app=${url}`, `--user-data-dir=${path.join(home.base, 'chromium')}`, '--window-position=0,0',
      '--window-size=1280,800', '--no-sandbox', '--test-type', '--no-first-run', '--no-default-browser-check', '--password-store=basic',
      // Loopback only: the stand-in's own certificate.
      '--ignore-certificate-errors',
    ], { env: envFor(home), stdio: 'ignore' }),
    'bare web view': (home) => spawn(BARE, [url, cloud.certificate], { env: envFor(home), stdio: 'ignore' }),
  };
}

/** Every process started under `root`, itself included. */
function tree(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch { /* gone */ }
  }
  const out = [root];
  for (let i = 0; i < out.length; i += 1) {
    for (const [pid, ppid] of parents) if (ppid === out[i]) out.push(pid);
  }
  return out;
}

/** PSS in MB per process name (and the whole tree). */
function pss(root) {
  const byName = {};
  let total = 0;
  for (const pid of tree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kb = Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      // Chromium's processes share one name; their role is in their arguments.
      const role = /--type=([\w-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))?.[1];
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim() + (role ? ` ${role}` : '');
      byName[name] = (byName[name] ?? 0) + kb / 1024;
      total += kb / 1024;
    } catch { /* gone or not ours */ }
  }
  return { total, byName };
}

async function stop(child) {
  const all = tree(child.pid);
  child.kill('SIGTERM');
  await Promise.race([new Promise((r) => child.once('exit', r)), sleep(3000)]);
  for (const pid of all) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
  await sleep(300);
}

async function startOnce(start, home, { measureMemory }) {
  const painted = new Promise((resolve) => {
    const probe = spawn(FIRST_PAINT, [...PAINTED, '60000', ...EMAIL_FIELD], { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    probe.stdout.on('data', (d) => { out += d; });
    probe.on('exit', () => {
      const [paint, input] = out.split('\n').filter(Boolean).map(Number);
      resolve({ paint: paint ?? NaN, input: input ?? NaN });
    });
  });
  const at = performance.now();
  const child = start(home);
  let mappedMs = NaN;
  for (;;) {
    const windows = await findWindowsOf(child.pid);
    if (windows.length > 0) { mappedMs = performance.now() - at; break; }
    if (performance.now() - at > 60000) break;
    await sleep(10);
  }
  const { paint: paintedMs, input: inputMs } = await painted;
  let memory = null;
  if (measureMemory) {
    await sleep(Math.max(0, IDLE_MS - (performance.now() - at)));
    memory = pss(child.pid);
  }
  await stop(child);
  return { mappedMs, paintedMs, inputMs, memory };
}

async function findWindowsOf(pid) {
  try {
    const out = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '.'], { stdio: ['ignore', 'pipe', 'ignore'] });
    return out.toString().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

const median = (values) => {
  const sorted = values.filter((v) => !Number.isNaN(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function main() {
  buildHelpers();
  // A free port: the peers only need its pages, and the sign-in page paints without an answer.
  const cloud = await startCloud({ testControls: false, port: 0 });
  const results = {};
  try {
    // KX_BENCH_PEERS=name,name measures only those.
    const only = process.env.KX_BENCH_PEERS?.split(',');
    for (const [name, start] of Object.entries(peers(cloud))) {
      if (only && !only.includes(name)) continue;
      const cold = [];
      const warm = [];
      let memory = null;
      for (let run = 0; run < RUNS; run += 1) {
        const home = makeHome();
        try {
          cold.push(await startOnce(start, home, { measureMemory: false }));
          const again = await startOnce(start, home, { measureMemory: run === 0 });
          warm.push(again);
          memory ??= again.memory;
        } finally {
          removeHome(home);
        }
      }
      results[name] = {
        coldMapped: median(cold.map((r) => r.mappedMs)), coldPainted: median(cold.map((r) => r.paintedMs)),
        coldInput: median(cold.map((r) => r.inputMs)),
        warmMapped: median(warm.map((r) => r.mappedMs)), warmPainted: median(warm.map((r) => r.paintedMs)),
        warmInput: median(warm.map((r) => r.inputMs)),
        memory,
      };
    }
  } finally {
    await cloud.stop();
  }
  const ms = (v) => (Number.isNaN(v) ? 'n/a' : `${Math.round(v)} ms`);
  const mb = (v) => `${Math.round(v)} MB`;
  const ours = results.kalvendrix;
  console.log(`Start-up to the sign-in page, median of ${RUNS} cold and ${RUNS} warm starts; PSS ${IDLE_MS / 1000} s after a warm start`);
  for (const [name, r] of Object.entries(results)) {
    const top = Object.entries(r.memory?.byName ?? {}).sort((a, b) => b[1] - a[1]).slice(0, 4)
      .map(([n, v]) => `${n} ${mb(v)}`).join(', ');
    console.log(`  ${name.padEnd(16)} cold: mapped ${ms(r.coldMapped)}, painted ${ms(r.coldPainted)}, answers input ${ms(r.coldInput)}; warm: mapped ${ms(r.warmMapped)}, painted ${ms(r.warmPainted)}, answers input ${ms(r.warmInput)}; PSS ${mb(r.memory?.total ?? NaN)} (${top})`);
  }
  for (const name of ['chromium --app', 'bare web view']) {
    const r = results[name];
    if (!ours || !r?.memory) continue;
    console.log(`  kalvendrix / ${name}: warm paint ${(ours.warmPainted / r.warmPainted).toFixed(2)}, cold paint ${(ours.coldPainted / r.coldPainted).toFixed(2)}, warm input ${(ours.warmInput / r.warmInput).toFixed(2)}, PSS ${(ours.memory.total / r.memory.total).toFixed(2)}`);
  }
  if (process.env.KX_BENCH_PEERS && !process.env.KX_BENCH_PEERS.split(',').includes('kalvendrix')) return;
  if (Number.isNaN(ours.coldPainted) || Number.isNaN(ours.warmPainted)) throw new Error('the shell never painted its sign-in page');
  const g = await growth(PAGE_CHANGES);
  console.log(`Signed in, ${g.changes} page changes across ${OWNER_PAGES.length} owner pages (${Math.round(g.walkMs / g.changes)} ms a page): PSS ${mb(g.before.total)} → ${mb(g.after.total)}, growth ${(g.after.total / g.before.total).toFixed(2)} (after: ${Object.entries(g.after.byName).sort((a, b) => b[1] - a[1]).slice(0, 3).map(([n, v]) => `${n} ${mb(v)}`).join(', ')})`);
}

/** PSS of the shell's tree (the driver that started it left out). */
function shellPss(driverPid) {
  const all = pss(driverPid);
  const driver = all.byName.WebKitWebDriver ?? 0;
  delete all.byName.WebKitWebDriver;
  return { total: all.total - driver, byName: all.byName };
}

/** The signed-in shell's memory at rest on the dashboard, before and after walking the pages. */
async function growth(changes) {
  const cleanups = [];
  try {
    const { shell } = await signedInShell({ after: (fn) => cleanups.push(fn) });
    await sleep(IDLE_MS);
    const before = shellPss(shell.driverPid);
    const began = performance.now();
    for (let i = 0; i < changes; i += 1) {
      const [route] = OWNER_PAGES[(i + 1) % OWNER_PAGES.length];
      await shell.navigate(`${LOCAL_ORIGIN}${route}`);
      await settledText(shell, route);
    }
    const walkMs = performance.now() - began;
    await shell.navigate(`${LOCAL_ORIGIN}/dashboard/`);
    await settledText(shell, '/dashboard/');
    await sleep(IDLE_MS);
    return { changes, walkMs, before, after: shellPss(shell.driverPid) };
  } finally {
    for (const fn of cleanups.reverse()) await fn();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
