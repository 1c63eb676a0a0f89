/**
 * A page whose script files fail to load (usually right after a new build went out, while the
 * old files are gone) reloads itself to pick up the new ones, a few times per browser session at
 * most, so a file that is really missing ends on the error page instead of reloading forever.
 */

/** Session storage: automatic reloads in this browser session. */
export const CHUNK_RELOAD_COUNT_KEY = 'ts-chunk-reload-n';
/** Session storage: when the last automatic reload happened (milliseconds). */
export const CHUNK_RELOAD_AT_KEY = 'ts-chunk-reload';
export const MAX_CHUNK_RELOADS = 4;
/**
 * Without a session storage the count cannot outlive the reload; the window's name does, for the
 * life of the tab, and carries this mark so that such a page reloads once and never again.
 */
export const CHUNK_RELOAD_WINDOW_MARK = 'kx-chunk-reloaded';

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** A failed script load as the page framework reports it. */
export function isChunkLoadError(error: unknown): boolean {
  if (typeof error === 'string') return error.includes('Loading chunk') || error.includes('ChunkLoadError');
  if (typeof error !== 'object' || error === null) return false;
  const { name, message } = error as { name?: unknown; message?: unknown };
  return name === 'ChunkLoadError' || textOf(message).includes('Loading chunk');
}

// How the current bundler and the web views word the same failure: a chunk or a module script
// that could not be fetched.
const LOAD_FAILURE_PATTERNS: readonly RegExp[] = [
  /failed to load chunk/i,
  /loading css chunk/i,
  /failed to fetch dynamically imported module/i,
  /error loading dynamically imported module/i,
  /importing a module script failed/i,
];

/** A chunk load error, or another failure to fetch a script of the page that a reload can mend. */
export function isRecoverableClientLoadError(error: unknown): boolean {
  if (isChunkLoadError(error)) return true;
  const text = typeof error === 'string' ? error : textOf((error as { message?: unknown } | null)?.message);
  return text !== '' && LOAD_FAILURE_PATTERNS.some((pattern) => pattern.test(text));
}

export interface ChunkReloadEnvironment {
  /** The session storage, or null when there is none. */
  storage(): Storage | null;
  /** The window's name, which survives reloads of the tab. */
  readWindowName(): string;
  writeWindowName(name: string): void;
  now(): number;
}

function pageEnvironment(): ChunkReloadEnvironment {
  return {
    storage: () => (typeof window === 'undefined' ? null : window.sessionStorage),
    readWindowName: () => (typeof window === 'undefined' ? '' : window.name),
    writeWindowName: (name) => {
      if (typeof window !== 'undefined') window.name = name;
    },
    now: () => Date.now(),
  };
}

// One reload per page: several chunks failing together must not each spend one of the reloads.
let reloadRequested = false;

/** Forgets that this page already asked for its reload (tests start each case afresh). */
export function resetChunkReloadRequest(): void {
  reloadRequested = false;
}

/** Counts the reload in session storage; null when the storage cannot be used. */
function countInStorage(env: ChunkReloadEnvironment): boolean | null {
  try {
    const storage = env.storage();
    if (!storage) return null;
    const count = Number.parseInt(storage.getItem(CHUNK_RELOAD_COUNT_KEY) ?? '0', 10);
    const done = Number.isFinite(count) && count > 0 ? count : 0;
    if (done >= MAX_CHUNK_RELOADS) return false;
    storage.setItem(CHUNK_RELOAD_COUNT_KEY, String(done + 1));
    storage.setItem(CHUNK_RELOAD_AT_KEY, String(env.now()));
    return true;
  } catch {
    return null;
  }
}

function countInWindowName(env: ChunkReloadEnvironment): boolean {
  try {
    const name = env.readWindowName();
    if (name.split(' ').includes(CHUNK_RELOAD_WINDOW_MARK)) return false;
    env.writeWindowName(name === '' ? CHUNK_RELOAD_WINDOW_MARK : `${name} ${CHUNK_RELOAD_WINDOW_MARK}`);
    return true;
  } catch {
    // Nothing can remember the reload: not reloading is the only way to stay out of a loop.
    return false;
  }
}

/**
 * Whether the page should reload itself now after a failed script load; a yes is counted. Up to
 * four reloads per browser session; without a usable session storage, one.
 */
export function shouldAutoReloadForChunkError(env: ChunkReloadEnvironment = pageEnvironment()): boolean {
  if (reloadRequested) return false;
  const allowed = countInStorage(env) ?? countInWindowName(env);
  if (allowed) reloadRequested = true;
  return allowed;
}
