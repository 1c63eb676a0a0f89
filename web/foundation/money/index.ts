/**
 * The one money module. Records hold whole paise (bigint); rupees appear only
 * in forms, on screen and in `…Rupees` wire fields. Every rupee step goes
 * through exact decimals here, rounded once with `round2` (half up at the
 * paisa), for example:
 *
 *   gross   = round2(multiplyAmount(qty, priceRupees))
 *   tax     = round2(percentOf(net, ratePercent))
 *   taxable = round2(divideAmount(net, addAmounts(1, percentOf(1, ratePercent))))
 *   paise   = rupeesToPaise(totalRupees)
 *
 * The same steps on ordinary numbers, rounded once as above, come ready-made
 * for code that takes them per line (pricing): addRupees, subtractRupees,
 * sumRupees, multiplyRupees, percentOfRupees, divideRupees and
 * rupeesBeforePercent (the taxable value of a tax-included amount). They work
 * in whole integers where the values allow and in decimals otherwise, with the
 * same answer either way.
 *
 * `isZeroAmount` / `isAmountPresent` apply the 0.004 rupee rule and
 * `amountsMatch` / `exceedsBy` the 0.02 rupee tolerance between totals.
 */
export { MoneyDecimal, parseDecimalText, toDecimal, toNumber, type AmountInput } from './amount';
export {
  addAmounts,
  divideAmount,
  maxAmount,
  minAmount,
  multiplyAmount,
  percentOf,
  subtractAmount,
  sumAmounts,
} from './arithmetic';
export { floorToRupee, round2, roundToRupee } from './round2';
export {
  addRupees,
  divideRupees,
  multiplyRupees,
  percentOfRupees,
  rupeesBeforePercent,
  subtractRupees,
  sumRupees,
} from './rupeeSteps';
export {
  amountsMatch,
  exceedsBy,
  isAmountPresent,
  isZeroAmount,
  TOTALS_TOLERANCE_RUPEES,
  ZERO_AMOUNT_RUPEES,
} from './tolerance';
export { paiseToRupees, paiseToRupeeText, rupeesToPaise, toWholePaise, type PaiseInput, type RupeesInput } from './paise';
export { paiseFromWire, paiseToWire, rupeesToWire } from './wire';
export { sanitizeRupeeInput } from './sanitizeRupeeInput';
export { apportionPaise, apportionRupees, apportionWholeRupees, type ApportionTies } from './apportion';
