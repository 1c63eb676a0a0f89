export { formatINR, formatRupees } from './formatINR';
export { MoneyDisplay, type MoneyDisplayProps } from './MoneyDisplay';
export { DEFAULT_ORG_TIMEZONE, orgTimezone } from './orgTimezone';
export { dateKeyInZone, orgTodayKey, zonedDayTime } from './orgTodayKey';
export { useDebouncedValue } from './useDebouncedValue';
