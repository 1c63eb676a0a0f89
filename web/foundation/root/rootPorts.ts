/**
 * What the root shows from the areas built on the foundation: failures of the local shop data,
 * and the synchronisation's mark that the session must be verified. The application passes them
 * in; without them the root shows neither.
 */
export interface RootPorts {
  /** Calls the listener with the store's message for every local data failure; answers the unsubscribe. */
  subscribeLocalDataErrors?(listener: (message: string) => void): () => void;
  /** The synchronisation holds the session as not verified. */
  sessionBlocked?: {
    subscribe(listener: () => void): () => void;
    getSnapshot(): boolean;
  };
}
