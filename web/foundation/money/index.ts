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
