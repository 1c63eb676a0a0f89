import { addRupees, multiplyRupees, percentOfRupees, round2, rupeesToPaise, subtractRupees, sumRupees } from '@/foundation/money';
import type { DiscountBasis, ShopInvoiceKind } from '@/counter/settings';
import { catalogNumberOrZero } from '@/inventory/pricing';
import { splitGstRupees } from './gstSplit';
import { billLineHsnSac } from './normalizeHsnSac';
import type {
  BillPricingLine,
  CounterBillPricing,
  ManualDiscountMode,
  PricedBillLine,
  SupplyType,
  TaxLine,
} from './pricingTypes';
import { roundBillAmount } from './rounding';
import { spreadDiscountOverLines } from './spreadDiscountOverLines';
import { taxAtRate } from './taxAtRate';

export interface CounterBillPricingInput {
  lines: readonly BillPricingLine[];
  offerDiscountRupees?: number | null;
  /** The offer preview's amount per bill line, when it gave one for every line. */
  offerLineDiscountRupees?: readonly number[] | null;
  membershipDiscountRupees?: number | null;
  /** The membership preview's amount per bill line, when it gave one for every line. */
  membershipLineDiscountRupees?: readonly number[] | null;
  manualDiscountRupees?: number | null;
  manualDiscountMode?: ManualDiscountMode | null;
  manualDiscountPercent?: number | null;
  taxIncluded?: boolean | null;
  invoiceKind?: ShopInvoiceKind | null;
  supplyType?: SupplyType | null;
  useDecimalPlaces?: boolean | null;
  discountBasis?: DiscountBasis | null;
}

interface LineBase {
  gross: number;
  catalogue: number;
  afterCatalogue: number;
  skip: boolean;
}

/**
 * Per-line amounts from a preview, or a spread of its total. Either way a
 * line takes at most its own base, and the total becomes what the lines took:
 * a bill never records more discount than its lines were given.
 */
function allocate(
  bases: readonly number[],
  skip: readonly boolean[],
  total: number | null | undefined,
  perLine: readonly number[] | null | undefined,
): number[] {
  if (perLine && perLine.length === bases.length) {
    return bases.map((base, i) =>
      skip[i] ? 0 : round2(Math.min(Math.max(0, base), Math.max(0, catalogNumberOrZero(perLine[i])))),
    );
  }
  return spreadDiscountOverLines(bases, round2(Math.max(0, catalogNumberOrZero(total))), skip);
}

const sum = sumRupees;

/** amount − share, never below 0; a share of 0 leaves the amount as it is. */
function less(amount: number, share: number): number {
  if (share === 0) return amount;
  return Math.max(0, subtractRupees(amount, share));
}

function storeDiscountOf(input: CounterBillPricingInput, percentBase: number): { mode: ManualDiscountMode; percent: number; amount: number } {
  const percent = Math.max(0, catalogNumberOrZero(input.manualDiscountPercent));
  if (input.manualDiscountMode === 'percent') {
    return { mode: 'percent', percent, amount: percent > 0 ? Math.min(percentBase, percentOfRupees(percentBase, percent)) : 0 };
  }
  return { mode: 'rupees', percent: 0, amount: Math.max(0, round2(catalogNumberOrZero(input.manualDiscountRupees))) };
}

function taxOfLine(net: number, rate: number, included: boolean): { taxable: number; tax: number; pay: number } {
  const { taxable, tax } = taxAtRate(net, rate, included);
  return { taxable, tax, pay: included || rate <= 0 ? net : addRupees(net, tax) };
}

/**
 * Prices the bill's lines: catalogue discounts, the one offer, the membership
 * discount, the store discount, tax per line and rounding to the rupee. The
 * store discount, a percentage or rupees, is spread over the lines before tax:
 * a discount shown on the invoice lowers its taxable value.
 */
export function computeCounterBillPricing(input: CounterBillPricingInput): CounterBillPricing {
  const retail = input.invoiceKind === 'RETAIL';
  const included = input.taxIncluded === true;
  const supplyType: SupplyType = input.supplyType === 'INTER' ? 'INTER' : 'INTRA';

  const bases: LineBase[] = input.lines.map((line) => {
    // A line never lowers the bill: a quantity or price below 0 is worth nothing.
    const gross = Math.max(0, multiplyRupees(catalogNumberOrZero(line.qty), catalogNumberOrZero(line.priceRupees)));
    const skip = line.skipBillDiscounts === true;
    const asked = skip ? 0 : catalogNumberOrZero(line.catalogDiscountRupees);
    // Most lines carry no catalogue discount: nothing to work out for them.
    const catalogue = asked > 0 ? Math.min(gross, round2(asked)) : 0;
    return { gross, catalogue, afterCatalogue: catalogue > 0 ? Math.max(0, subtractRupees(gross, catalogue)) : gross, skip };
  });
  const skip = bases.map((b) => b.skip);
  const afterCatalogue = bases.map((b) => b.afterCatalogue);

  const subtotalBeforeDiscountRupees = sum(bases.map((b) => b.gross));
  const catalogDiscountRupees = sum(bases.map((b) => b.catalogue));
  const afterCatalogDiscountRupees = sum(afterCatalogue);

  const offerShares = allocate(afterCatalogue, skip, input.offerDiscountRupees, input.offerLineDiscountRupees);
  const afterOffer = afterCatalogue.map((amount, i) => less(amount, offerShares[i] ?? 0));
  const membershipShares = allocate(
    afterOffer,
    skip,
    input.membershipDiscountRupees,
    input.membershipLineDiscountRupees,
  );
  const afterMembership = afterOffer.map((amount, i) => less(amount, membershipShares[i] ?? 0));

  const percentBase = sum(afterCatalogue.filter((_, i) => !skip[i]));
  const store = storeDiscountOf(input, percentBase);
  // Either way the store discount is spread over the lines before tax, so it lowers the
  // taxable value; a discount larger than the lines is what the lines can take.
  const storeShares = spreadDiscountOverLines(afterMembership, store.amount, skip);

  const offerTotal = sum(offerShares);
  const membershipTotal = sum(membershipShares);
  const storeTotal = sum(storeShares);

  const lines: PricedBillLine[] = input.lines.map((line, i) => {
    const base = bases[i] as LineBase;
    const offer = offerShares[i] ?? 0;
    const membership = membershipShares[i] ?? 0;
    const storeShare = storeShares[i] ?? 0;
    // The shares are whole paise, so their sum is exact.
    const net = less(base.afterCatalogue, offer === 0 && membership === 0 ? storeShare : sumRupees([offer, membership, storeShare]));
    const rate = retail ? 0 : Math.max(0, catalogNumberOrZero(line.gstRatePercent));
    const { taxable, tax, pay } = taxOfLine(net, rate, included);
    return {
      qty: catalogNumberOrZero(line.qty),
      priceRupees: catalogNumberOrZero(line.priceRupees),
      grossLineRupees: base.gross,
      catalogDiscountRupees: base.catalogue,
      afterCatalogLineRupees: base.afterCatalogue,
      offerLineDiscountRupees: offer,
      membershipLineDiscountRupees: membership,
      storeLineDiscountRupees: storeShare,
      taxableLineRupees: taxable,
      gstRatePercent: rate,
      gstLineRupees: tax,
      payAmountRupees: pay,
      hsnSac: billLineHsnSac(line.hsnSac),
    };
  });

  const taxableRupees = sum(lines.map((l) => l.taxableLineRupees));
  const paySum = sum(lines.map((l) => l.payAmountRupees));

  const amount =
    included && !retail
      ? subtractRupees(afterCatalogDiscountRupees, sumRupees([offerTotal, membershipTotal, storeTotal]))
      : paySum;
  const { totalRupees, roundOffRupees } = roundBillAmount(amount, input.useDecimalPlaces);

  const taxLines: TaxLine[] = lines.map((l) => {
    const lineSplit = splitGstRupees(l.gstLineRupees, supplyType);
    return {
      hsnSac: l.hsnSac,
      qty: l.qty,
      taxableRupees: l.taxableLineRupees,
      taxRatePercent: l.gstRatePercent,
      gstRupees: lineSplit.gstRupees,
      cgstRupees: lineSplit.cgstRupees,
      sgstRupees: lineSplit.sgstRupees,
      igstRupees: lineSplit.igstRupees,
    };
  });

  // The bill's columns are the sums of its lines' columns, so the printed parts add up.
  const split = {
    gstRupees: sum(taxLines.map((t) => t.gstRupees)),
    cgstRupees: sum(taxLines.map((t) => t.cgstRupees)),
    sgstRupees: sum(taxLines.map((t) => t.sgstRupees)),
    igstRupees: sum(taxLines.map((t) => t.igstRupees)),
  };

  const pricing: CounterBillPricing = {
    subtotalBeforeDiscountRupees,
    catalogDiscountRupees,
    afterCatalogDiscountRupees,
    subtotalRupees: afterCatalogDiscountRupees,
    discountRupees: sumRupees([offerTotal, membershipTotal, storeTotal]),
    storeDiscountRupees: storeTotal,
    taxableRupees,
    gstRupees: split.gstRupees,
    cgstRupees: split.cgstRupees,
    sgstRupees: split.sgstRupees,
    igstRupees: split.igstRupees,
    supplyType,
    taxIncluded: included,
    taxRatePercent: lines.find((l) => l.gstRatePercent > 0)?.gstRatePercent ?? 0,
    roundOffRupees,
    discountPercent: store.percent,
    discountBasis: input.discountBasis === 'total' ? 'total' : 'subtotal',
    manualDiscountMode: store.mode,
    storeDiscountBeforeTax: true,
    taxLines,
    lineDiscountRupees: lines.map((l) => sum([l.catalogDiscountRupees, l.offerLineDiscountRupees, l.membershipLineDiscountRupees, l.storeLineDiscountRupees])),
    totalRupees,
    totalPaise: rupeesToPaise(totalRupees).toString(),
    gstPaise: rupeesToPaise(split.gstRupees).toString(),
    lines,
  };
  if (catalogDiscountRupees > 0) pricing.catalogLineDiscountRupees = lines.map((l) => l.catalogDiscountRupees);
  if (offerTotal > 0) pricing.offerDiscountRupees = offerTotal;
  if (membershipTotal > 0) pricing.membershipDiscountRupees = membershipTotal;
  return pricing;
}
