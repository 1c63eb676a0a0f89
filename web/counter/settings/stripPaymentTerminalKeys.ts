import { sanitizePaymentTerminalConfig } from './paymentTerminal';
import { isSettingsRecord, ownValue, type SettingsRecord } from './settingsValues';

const INVOICE_BLOCK_KEYS = ['invoice', 'taxInvoice', 'retailInvoice'] as const;

function stripBlock(block: SettingsRecord): SettingsRecord {
  let copy: SettingsRecord | undefined;
  for (const key of INVOICE_BLOCK_KEYS) {
    const invoice = ownValue(block, key);
    if (!isSettingsRecord(invoice) || !isSettingsRecord(ownValue(invoice, 'paymentTerminal'))) continue;
    copy ??= { ...block };
    copy[key] = { ...invoice, paymentTerminal: sanitizePaymentTerminalConfig(invoice.paymentTerminal) };
  }
  return copy ?? block;
}

/**
 * An organisation's settings without any card-machine key, in the shop block and in
 * settings of the older layout alike; the "has a key" flags stay. Whatever keeps settings
 * in page memory or device storage passes them through this first.
 */
export function stripPaymentTerminalKeys<T>(settings: T): T {
  if (!isSettingsRecord(settings)) return settings;
  let result: SettingsRecord = stripBlock(settings);
  const shop = ownValue(result, 'shop');
  if (isSettingsRecord(shop)) {
    const stripped = stripBlock(shop);
    if (stripped !== shop) result = { ...result, shop: stripped };
  }
  return result as T;
}
