/**
 * An independent reference for the counter's bill pricing, worked entirely in
 * whole paise with big integers: every Round2 is an exact integer division
 * rounded half up, so no decimal library and no binary floating point is
 * involved. Quantities are whole thousandths, rates and percentages whole
 * hundredths of a percent.
 */
export interface OracleLine {
  qtyMilli: bigint;
  pricePaise: bigint;
  catalogPaise: bigint;
  /** Rate in hundredths of a percent (1800 = 18 %). */
  rateCenti: bigint;
  skip: boolean;
}

export interface OracleInput {
  lines: OracleLine[];
  retail: boolean;
  included: boolean;
  useDecimalPlaces: boolean;
  offerPaise: bigint;
  offerPerLine: bigint[] | null;
  membershipPaise: bigint;
  mode: 'percent' | 'rupees';
  /** Percentage in hundredths (1250 = 12.5 %). */
  percentCenti: bigint;
  storeRupeePaise: bigint;
}

export interface OracleResult {
  taxable: bigint;
  gst: bigint;
  cgst: bigint;
  sgst: bigint;
  discount: bigint;
  total: bigint;
  roundOff: bigint;
  pay: bigint[];
}

/** n / d rounded half up (towards positive infinity), d > 0. */
export function divHalfUp(n: bigint, d: bigint): bigint {
  const twice = 2n * n + d;
  const den = 2n * d;
  const q = twice / den;
  return twice % den !== 0n && twice < 0n ? q - 1n : q;
}

function floorDiv(n: bigint, d: bigint): bigint {
  const q = n / d;
  return n % d !== 0n && n < 0n ? q - 1n : q;
}

const max = (a: bigint, b: bigint) => (a > b ? a : b);
const min = (a: bigint, b: bigint) => (a < b ? a : b);
const sum = (values: bigint[]) => values.reduce((a, b) => a + b, 0n);

/**
 * Largest remainder: the amount (capped at the bases) shared in proportion,
 * each share rounded down, the paise left over one each to the largest
 * remainders, the later line first on a tie.
 */
export function oracleSpread(bases: bigint[], amount: bigint, skip: boolean[]): bigint[] {
  const shares = bases.map(() => 0n);
  const open = bases.map((b, i) => ({ i, b: max(0n, b) })).filter(({ i }) => !skip[i]);
  const totalBase = sum(open.map((o) => o.b));
  const total = min(totalBase, max(0n, amount));
  if (totalBase <= 0n || total <= 0n) return shares;
  const parts = open.map(({ i, b }) => ({ i, floor: (b * total) / totalBase, rest: (b * total) % totalBase }));
  let spare = total - sum(parts.map((p) => p.floor));
  const byRemainder = [...parts].sort((a, b) => (a.rest === b.rest ? b.i - a.i : a.rest > b.rest ? -1 : 1));
  for (const part of byRemainder) {
    if (spare <= 0n) break;
    if (part.rest > 0n) {
      part.floor += 1n;
      spare -= 1n;
    }
  }
  parts.forEach((p) => {
    shares[p.i] = p.floor;
  });
  return shares;
}

function allocate(bases: bigint[], skip: boolean[], total: bigint, perLine: bigint[] | null): bigint[] {
  if (perLine && perLine.length === bases.length) {
    return bases.map((b, i) => (skip[i] ? 0n : min(max(0n, b), max(0n, perLine[i] ?? 0n))));
  }
  return oracleSpread(bases, total, skip);
}

export function oraclePrice(input: OracleInput): OracleResult {
  const skip = input.lines.map((l) => l.skip);
  const gross = input.lines.map((l) => max(0n, divHalfUp(l.qtyMilli * l.pricePaise, 1000n)));
  const after = input.lines.map((l, i) => {
    const g = gross[i] ?? 0n;
    return g - (l.skip ? 0n : min(g, max(0n, l.catalogPaise)));
  });
  const offer = allocate(after, skip, input.offerPaise, input.offerPerLine);
  const afterOffer = after.map((a, i) => a - (offer[i] ?? 0n));
  const membership = allocate(afterOffer, skip, input.membershipPaise, null);
  const afterMembership = afterOffer.map((a, i) => a - (membership[i] ?? 0n));
  const percentBase = sum(after.filter((_, i) => !skip[i]));
  // Percent or rupees, the store discount is spread over the lines before tax.
  const asked =
    input.mode === 'percent'
      ? input.percentCenti > 0n
        ? min(percentBase, divHalfUp(percentBase * input.percentCenti, 10000n))
        : 0n
      : max(0n, input.storeRupeePaise);
  const store = oracleSpread(afterMembership, asked, skip);
  const storeTotal = sum(store);
  const taxable: bigint[] = [];
  const tax: bigint[] = [];
  const pay: bigint[] = [];
  input.lines.forEach((l, i) => {
    const net = (afterMembership[i] ?? 0n) - (store[i] ?? 0n);
    const rate = input.retail ? 0n : max(0n, l.rateCenti);
    if (rate === 0n) {
      taxable.push(net);
      tax.push(0n);
      pay.push(net);
    } else if (input.included) {
      const t = divHalfUp(net * 10000n, 10000n + rate);
      taxable.push(t);
      tax.push(net - t);
      pay.push(net);
    } else {
      const g = divHalfUp(net * rate, 10000n);
      taxable.push(net);
      tax.push(g);
      pay.push(net + g);
    }
  });
  const gst = sum(tax);
  // Each line splits its own tax, central half rounded up; the bill adds the lines' parts.
  const cgst = sum(tax.map((t) => divHalfUp(t, 2n)));
  const paySum = sum(pay);
  const discount = sum(offer) + sum(membership) + storeTotal;
  const amount = input.included && !input.retail ? sum(after) - discount : paySum;
  let total: bigint;
  let roundOff: bigint;
  if (input.useDecimalPlaces) {
    roundOff = floorDiv(amount, 100n) * 100n - amount;
    total = max(0n, amount + roundOff);
  } else {
    const charged = max(0n, amount);
    total = divHalfUp(charged, 100n) * 100n;
    roundOff = total - charged;
  }
  return { taxable: sum(taxable), gst, cgst, sgst: gst - cgst, discount, total, roundOff, pay };
}
