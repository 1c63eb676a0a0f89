/**
 * One chain of tasks per printer: bytes for the same printer never interleave, while
 * different printers print side by side.
 */
const tails = new Map<string, Promise<unknown>>();

function profileKey(kind: string, printerName?: string | null, host?: string | null): string {
  return `${kind}:${printerName ?? ''}:${host ?? ''}`;
}

/** Runs `task` after every task queued before it under `key`; an earlier failure does not stop it. */
function enqueue<T>(key: string, task: () => Promise<T> | T): Promise<T> {
  const previous = tails.get(key) ?? Promise.resolve();
  const run = previous.then(task, task);
  const tail = run.then(
    () => undefined,
    () => undefined,
  );
  tails.set(key, tail);
  void tail.then(() => {
    if (tails.get(key) === tail) tails.delete(key);
  });
  return run;
}

export const printJobQueue = {
  enqueue,
  profileKey,
  /** How many printers have work queued now. */
  activeKeys: (): number => tails.size,
};
