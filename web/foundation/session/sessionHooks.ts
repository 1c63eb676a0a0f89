/**
 * What the session asks of the areas built on the foundation (synchronisation, the local store,
 * branches, books) when a session starts, is restored offline or ends. Each area plugs in its own
 * part; until then the step does nothing. A failing step never changes the session's outcome.
 */

type MaybeAsync = void | Promise<unknown>;

export interface SessionHooks {
  /** A verified session: the synchronisation store's session-blocked mark and error are cleared. */
  clearSyncSessionBlock(): MaybeAsync;
  /** The organisation's local-first choice for this device, from its shop settings and the local store. */
  applyLocalFirstChoice(orgId: string, orgSettings: unknown): MaybeAsync;
  /** Sign-out: the device forgets its local-first choice. */
  resetLocalFirstChoice(): MaybeAsync;
  /** The session ended: the cached branch configurations (which carry the user's own restriction) go. */
  forgetUserBranchState(): MaybeAsync;
  /** The branch configuration the pages use while offline. */
  seedOfflineBranchConfig(orgId: string): MaybeAsync;
  /** Warm-up: read the books status into its cache. */
  readBooksStatus(orgId: string): MaybeAsync;
  /** Warm-up: pull the full catalogue unless it is synchronised, then mark the PC prepared for offline billing. */
  warmCatalogue(orgId: string): MaybeAsync;
}

const NO_HOOKS: SessionHooks = {
  clearSyncSessionBlock: () => undefined,
  applyLocalFirstChoice: () => undefined,
  resetLocalFirstChoice: () => undefined,
  forgetUserBranchState: () => undefined,
  seedOfflineBranchConfig: () => undefined,
  readBooksStatus: () => undefined,
  warmCatalogue: () => undefined,
};

let hooks: SessionHooks = NO_HOOKS;

/** Plugs in some of the steps (the others stay as they are). Null removes every step. */
export function setSessionHooks(next: Partial<SessionHooks> | null): void {
  hooks = next ? { ...hooks, ...next } : NO_HOOKS;
}

/** Runs one step; its failure (thrown or rejected) is dropped. */
export function runSessionHook<K extends keyof SessionHooks>(name: K, ...args: Parameters<SessionHooks[K]>): void {
  try {
    const result = (hooks[name] as (...a: Parameters<SessionHooks[K]>) => MaybeAsync)(...args);
    if (result && typeof (result as Promise<unknown>).catch === 'function') (result as Promise<unknown>).catch(() => undefined);
  } catch {
    // Side work of the session; the session itself stands.
  }
}
