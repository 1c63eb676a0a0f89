/**
 * The writes of one organisation run one after the other in this page. Each write reads what
 * it builds on (the stock versions, the customer with a phone number, what a bill can still
 * take back) and then stores; two writes interleaved at their awaits could both start from
 * the same figures.
 */
const chains = new Map<string, Promise<void>>();

export function serialWrite<T>(orgId: string, work: () => Promise<T>): Promise<T> {
  const previous = chains.get(orgId) ?? Promise.resolve();
  const result = previous.then(work);
  const settled = result.then(
    () => undefined,
    () => undefined,
  );
  chains.set(orgId, settled);
  void settled.then(() => {
    if (chains.get(orgId) === settled) chains.delete(orgId);
  });
  return result;
}
