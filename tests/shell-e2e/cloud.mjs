// Starts the cloud stand-in where the shell's test build expects it (127.0.0.2:8443), with
// a fresh data folder and its own certificate, which the shell is then told to trust.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { BUILD_DIR, ROOT, spawnTied } from './lib.mjs';

export const CLOUD_ORIGIN = 'https://127.0.0.2:8443';

/** `port` 0 takes a free port (its origin is then `origin`), away from anything else running. */
/** `data` starts it again on the folder of an earlier instance stopped with `keepData`. */
/** `demoWeek` seeds the demo shop's week of bills, as the program's own run does. */
/** `servePages` also serves the built pages (web/out) at its origin, for a browser beside the shell. */
export async function startCloud({ testControls = true, port = 8443, data = mkdtempSync(path.join(tmpdir(), 'kx-cloud-')), demoWeek = false, servePages = false } = {}) {
  const args = ['--listen', `127.0.0.2:${port}`, '--data', data];
  if (testControls) args.push('--test-controls');
  if (demoWeek) args.push('--demo-week');
  if (servePages) args.push('--web', path.join(ROOT, 'web', 'out'));
  const child = spawnTied(path.join(BUILD_DIR, 'cloud-dev', 'cloud-dev'), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const ready = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`cloud-dev did not start: ${stderr}`)), 20000);
    lines.on('line', (line) => {
      if (line.startsWith('listening on https://')) { clearTimeout(timer); resolve(line); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`cloud-dev exited with ${code}: ${stderr}`)); });
  });
  return {
    ready,
    origin: /^listening on (\S+)/.exec(ready)[1],
    certificate: path.join(data, 'tls', 'cert.pem'),
    /** Environment for a shell that must trust this instance. */
    shellEnv() { return { KALVENDRIX_CLOUD_CERT: path.join(data, 'tls', 'cert.pem') }; },
    data,
    async stop({ keepData = false } = {}) {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
      if (!keepData) rmSync(data, { recursive: true, force: true });
    },
  };
}

/**
 * One HTTPS call from the test process to a started stand-in, trusting exactly its certificate.
 * Answers the body's `data`; any status outside 2xx rejects with the status and the body.
 */
export function cloudCall(cloud, method, urlPath, { body, headers = {} } = {}) {
  const payload = body === undefined ? undefined : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(cloud.origin);
    const req = request(
      {
        host: hostname,
        port,
        method,
        path: urlPath,
        ca: readFileSync(cloud.certificate),
        headers: { ...(payload === undefined ? {} : { 'Content-Type': 'application/json' }), ...headers },
      },
      (res) => {
        let text = '';
        res.on('data', (chunk) => { text += chunk; });
        res.on('end', () => {
          if (res.statusCode < 200 || res.statusCode >= 300) reject(new Error(`${method} ${urlPath}: ${res.statusCode} ${text}`));
          else resolve(JSON.parse(text).data);
        });
      },
    );
    req.on('error', reject);
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}
