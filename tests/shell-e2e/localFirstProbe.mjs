// The local-first engine compiled from the application's own sources into one script that
// the shell tests run inside a built page, so the real web view's IndexedDB and the real
// shell store are what is tested. Nothing of this reaches the built pages.
import { pageScript, until } from './lib.mjs';

export { until };

export const WEB_VIEW_DATA_FOLDER = 'com.tessaron.shop';

const cached = new Map();

async function bundle(contents) {
  if (cached.has(contents)) return cached.get(contents);
  const engine = await pageScript(contents, { globalName: 'KxLocalFirst', target: 'es2022' });
  const script = `${engine}; window.KxLocalFirst = KxLocalFirst;`;
  cached.set(contents, script);
  return script;
}

/** Script text that defines `window.KxLocalFirst` (the engine's public names). */
export async function localFirstScript() {
  return bundle(`export * from './local-first';`);
}

/**
 * As `localFirstScript`, with the API client's names under `KxLocalFirst.api`: the same module
 * instances the engine uses, so a test can set the active organisation, the runtime and the
 * token provider the engine sees, and send calls as the pages do.
 */
export async function localFirstScriptWithApi() {
  return bundle(`export * from './local-first'; export * as api from './foundation/api';`);
}

/** Runs the engine script in the window's current document. */
export async function loadEngine(shell, { withApi = false } = {}) {
  const script = withApi ? await localFirstScriptWithApi() : await localFirstScript();
  await shell.execute(`${script}; return true;`);
}

/**
 * Runs `body` (the text of an async function taking the engine and the arguments) in the
 * page and answers its value; a failure comes back as an Error with the page's message.
 */
export async function inPage(shell, body, args = []) {
  const answer = await shell.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, arguments.length - 1);
     (${body})(window.KxLocalFirst, ...args).then(
       (value) => done({ ok: true, value: value === undefined ? null : value }),
       (error) => done({ ok: false, error: String(error && error.message ? error.message : error) }));`,
    args,
  );
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

/**
 * As `inPage`, for work that outlasts one driver request: the page starts it and keeps its
 * outcome, and the test asks for the outcome until it is there.
 */
export async function inPageLong(shell, body, args = [], timeoutMs = 1_800_000) {
  const token = `run-${Date.now()}-${Math.random().toString(36).slice(2)}`;
  await shell.execute(
    `const [token, ...args] = arguments;
     const runs = (window.__kxLongRuns ??= {});
     runs[token] = null;
     (${body})(window.KxLocalFirst, ...args).then(
       (value) => (runs[token] = { ok: true, value: value === undefined ? null : value }),
       (error) => (runs[token] = { ok: false, error: String(error && error.message ? error.message : error) }));
     return true;`,
    [token, ...args],
  );
  const answer = await until(
    'the page to finish',
    () => shell.execute('return window.__kxLongRuns[arguments[0]]', [token]),
    timeoutMs,
  );
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}
