import { toDecimal, type AmountInput } from './amount';
import { paiseToRupees, rupeesToPaise } from './paise';
import { LIMIT, roundedPaise, rupeesOfPaise } from './scaled';

/** Which of two parts with equal remainders takes the spare unit first. */
export type ApportionTies = 'first' | 'last';

function floorDiv(n: bigint, d: bigint): bigint {
  const q = n / d;
  return n % d !== 0n && (n < 0n) !== (d < 0n) ? q - 1n : q;
}

/** The indices of the `count` largest remainders, ties by position as asked. */
function spareTakers(remainders: readonly bigint[], count: bigint, ties: ApportionTies): Set<number> {
  const order = remainders
    .map((remainder, index) => ({ remainder, index }))
    .filter(({ remainder }) => remainder > 0n)
    .sort((a, b) => (a.remainder === b.remainder ? (ties === 'last' ? b.index - a.index : a.index - b.index) : a.remainder > b.remainder ? -1 : 1));
  return new Set(order.slice(0, Number(count)).map(({ index }) => index));
}

/**
 * Shares `total` paise out in proportion to the weights (largest remainder):
 * each part takes its exact share rounded down, and the paise left over go one
 * each to the parts with the largest remainders. The shares add up to the total
 * exactly; while the total is at most the weights' sum no part takes more than
 * its own weight. Negative weights count as 0; no weight or a total of 0 or
 * less gives nothing to anyone.
 */
export function apportionPaise(weights: readonly bigint[], total: bigint, ties: ApportionTies = 'last'): bigint[] {
  const clean = weights.map((w) => (w > 0n ? w : 0n));
  const sum = clean.reduce((a, b) => a + b, 0n);
  if (sum <= 0n || total <= 0n) return clean.map(() => 0n);
  const floors = clean.map((w) => (w * total) / sum);
  const spare = total - floors.reduce((a, b) => a + b, 0n);
  const takers = spareTakers(clean.map((w) => (w * total) % sum), spare, ties);
  return floors.map((share, index) => (takers.has(index) ? share + 1n : share));
}

/** `apportionPaise` in rupees: the amount shared over the weights to the paisa. */
export function apportionRupees(weights: readonly AmountInput[], amount: AmountInput, ties: ApportionTies = 'last'): number[] {
  const fast = apportionSmallRupees(weights, amount, ties);
  if (fast) return fast;
  return apportionPaise(weights.map(rupeesToPaiseOf), rupeesToPaiseOf(amount), ties).map(paiseToRupees);
}

/**
 * apportionPaise worked in ordinary numbers, for the usual case of rupee
 * numbers whose products weight × total stay exact integers; null otherwise.
 */
function apportionSmallRupees(weights: readonly AmountInput[], amount: AmountInput, ties: ApportionTies): number[] | null {
  const total = typeof amount === 'number' ? roundedPaise(amount) : Number.NaN;
  if (!(Math.abs(total) < LIMIT)) return null;
  const clean: number[] = [];
  let sum = 0;
  for (const weight of weights) {
    const paise = typeof weight === 'number' ? roundedPaise(weight) : Number.NaN;
    if (!(Math.abs(paise) < LIMIT)) return null;
    const w = paise > 0 ? paise : 0;
    clean.push(w);
    sum += w;
  }
  if (sum <= 0 || total <= 0) return clean.map(() => 0);
  // Every product w × total is at most sum × total: below LIMIT the divisions below are exact.
  if (!(sum * total < LIMIT)) return null;
  const shares: number[] = [];
  const remainders: number[] = [];
  let spare = total;
  for (const w of clean) {
    const share = Math.floor((w * total) / sum);
    shares.push(share);
    remainders.push(w * total - share * sum);
    spare -= share;
  }
  if (spare > 0) {
    const order: number[] = [];
    remainders.forEach((remainder, index) => {
      if (remainder > 0) order.push(index);
    });
    order.sort((a, b) => {
      const ra = remainders[a] as number;
      const rb = remainders[b] as number;
      if (ra !== rb) return rb - ra;
      return ties === 'last' ? b - a : a - b;
    });
    for (let k = 0; k < spare && k < order.length; k += 1) {
      const index = order[k] as number;
      shares[index] = (shares[index] as number) + 1;
    }
  }
  return shares.map(rupeesOfPaise);
}

function rupeesToPaiseOf(value: AmountInput): bigint {
  // A finite number goes straight to paise; anything else is read strictly (a text that is no amount throws).
  return rupeesToPaise(typeof value === 'number' && Number.isFinite(value) ? value : toDecimal(value));
}

/**
 * Amounts printed in whole rupees so that they add up to their printed total:
 * each part goes down to its rupee, and the rupees still missing from the
 * target (by default the parts' sum rounded half up) go one each to the parts
 * with the largest paise. The target must lie between the parts rounded down
 * and rounded up, as any rounding of their sum does.
 */
export function apportionWholeRupees(parts: readonly AmountInput[], target?: AmountInput, ties: ApportionTies = 'first'): number[] {
  const paise = parts.map(rupeesToPaiseOf);
  const sum = paise.reduce((a, b) => a + b, 0n);
  const targetRupees = target === undefined ? floorDiv(2n * sum + 100n, 200n) : rupeesToPaiseOf(target) / 100n;
  const floors = paise.map((p) => floorDiv(p, 100n));
  const spare = targetRupees - floors.reduce((a, b) => a + b, 0n);
  const takers = spare > 0n ? spareTakers(paise.map((p, i) => p - (floors[i] ?? 0n) * 100n), spare, ties) : new Set<number>();
  return floors.map((rupees, index) => Number(takers.has(index) ? rupees + 1n : rupees));
}
