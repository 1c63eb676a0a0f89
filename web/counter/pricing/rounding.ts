import { addAmounts, floorToRupee, maxAmount, round2, roundToRupee, subtractAmount, type AmountInput } from '@/foundation/money';

/**
 * The round-off that takes an amount down to the whole rupee: a value in
 * (−1, 0]. A billionth of a rupee is allowed for, so an amount that is a whole
 * rupee but for a rounding hair is not taken down a rupee.
 */
export function roundDownToRupee(amount: AmountInput): number {
  const floor = floorToRupee(addAmounts(amount, '0.000000001'));
  return round2(subtractAmount(floor, amount));
}

export interface RoundedBillAmount {
  totalRupees: number;
  roundOffRupees: number;
}

/**
 * The bill total from the amount before rounding. With paise shown (the
 * default) the amount goes down to the whole rupee; in whole-rupee mode it goes
 * to the nearest rupee, halves up. Either way the round-off is what was added,
 * so amount (never below 0) + round-off is the amount charged and a stored bill reads back as
 * charged (₹117.50 charged as ₹118 stays ₹118).
 */
export function roundBillAmount(amount: AmountInput, useDecimalPlaces: boolean | null | undefined): RoundedBillAmount {
  if (useDecimalPlaces !== false) {
    const roundOffRupees = roundDownToRupee(amount);
    return { roundOffRupees, totalRupees: round2(maxAmount(0, addAmounts(amount, roundOffRupees))) };
  }
  // An amount below zero is charged as nothing; the round-off covers only what is charged.
  const charged = round2(maxAmount(0, amount));
  const totalRupees = roundToRupee(charged);
  return { totalRupees, roundOffRupees: round2(subtractAmount(totalRupees, charged)) };
}
