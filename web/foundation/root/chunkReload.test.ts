import { beforeEach, describe, expect, it } from 'vitest';
import {
  CHUNK_RELOAD_AT_KEY,
  CHUNK_RELOAD_COUNT_KEY,
  isChunkLoadError,
  isRecoverableClientLoadError,
  resetChunkReloadRequest,
  shouldAutoReloadForChunkError,
  type ChunkReloadEnvironment,
} from './chunkReload';

function memoryStorage(): Storage {
  const data = new Map<string, string>();
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (key) => data.get(key) ?? null,
    key: (index) => [...data.keys()][index] ?? null,
    removeItem: (key) => void data.delete(key),
    setItem: (key, value) => void data.set(key, String(value)),
  };
}

const refusing = (): Storage => {
  const storage = memoryStorage();
  storage.setItem = () => {
    throw new DOMException('quota', 'QuotaExceededError');
  };
  return storage;
};

/** A tab: its session storage and name outlive reloads; each reload is a fresh page. */
function tab(storage: () => Storage | null) {
  let name = '';
  const env: ChunkReloadEnvironment = {
    storage,
    readWindowName: () => name,
    writeWindowName: (next) => {
      name = next;
    },
    now: () => 1_700_000_000_000,
  };
  /** Loads the page, whose scripts fail once; true when it reloads itself. */
  const failedLoad = () => {
    resetChunkReloadRequest();
    return shouldAutoReloadForChunkError(env);
  };
  return { env, failedLoad, name: () => name };
}

beforeEach(() => resetChunkReloadRequest());

describe('isChunkLoadError', () => {
  it.each([
    ['Loading chunk 42 failed.', true],
    ['ChunkLoadError: boom', true],
    [{ name: 'ChunkLoadError', message: 'x' }, true],
    [new Error('Loading chunk app/page failed'), true],
    [new Error('loading chunk 1 failed'), false],
    [new TypeError('Failed to fetch'), false],
    [null, false],
    [42, false],
  ])('%o → %s', (error, expected) => {
    expect(isChunkLoadError(error)).toBe(expected);
  });

  it('also counts the newer wordings of a failed script fetch as recoverable', () => {
    expect(isRecoverableClientLoadError(new Error('Failed to load chunk /_next/static/chunks/a1.js from module 77'))).toBe(true);
    expect(isRecoverableClientLoadError(new TypeError('Importing a module script failed.'))).toBe(true);
    expect(isRecoverableClientLoadError('Loading chunk 3 failed')).toBe(true);
    expect(isRecoverableClientLoadError(new Error('Cannot read properties of undefined'))).toBe(false);
  });
});

describe('shouldAutoReloadForChunkError', () => {
  it('reloads four times per browser session, then the error page stays', () => {
    const storage = memoryStorage();
    const t = tab(() => storage);
    expect([1, 2, 3, 4, 5].map(() => t.failedLoad())).toEqual([true, true, true, true, false]);
    expect(storage.getItem(CHUNK_RELOAD_COUNT_KEY)).toBe('4');
    expect(storage.getItem(CHUNK_RELOAD_AT_KEY)).toBe('1700000000000');
  });

  it('spends one reload per page when several scripts fail together', () => {
    const storage = memoryStorage();
    const env = tab(() => storage).env;
    expect([shouldAutoReloadForChunkError(env), shouldAutoReloadForChunkError(env)]).toEqual([true, false]);
    expect(storage.getItem(CHUNK_RELOAD_COUNT_KEY)).toBe('1');
  });

  it.each([
    ['missing', () => null],
    ['throwing on access', () => {
      throw new DOMException('denied', 'SecurityError');
    }],
    ['refusing writes', refusing],
  ])('with the session storage %s the page reloads once, never in a loop', (_, storage) => {
    const t = tab(storage as () => Storage | null);
    expect([1, 2, 3].map(() => t.failedLoad())).toEqual([true, false, false]);
  });

  it('keeps a window name the page already had', () => {
    const t = tab(() => null);
    t.env.writeWindowName('report-window');
    expect(t.failedLoad()).toBe(true);
    expect(t.name()).toBe('report-window kx-chunk-reloaded');
    expect(t.failedLoad()).toBe(false);
  });

  it('a damaged counter counts as none', () => {
    const storage = memoryStorage();
    storage.setItem(CHUNK_RELOAD_COUNT_KEY, 'many');
    const t = tab(() => storage);
    expect(t.failedLoad()).toBe(true);
    expect(storage.getItem(CHUNK_RELOAD_COUNT_KEY)).toBe('1');
  });
});
