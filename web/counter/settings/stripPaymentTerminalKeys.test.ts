import { describe, expect, it } from 'vitest';
import { stripPaymentTerminalKeys } from './stripPaymentTerminalKeys';

describe('stripPaymentTerminalKeys', () => {
  it('removes every key from the shop block and from older-layout blocks', () => {
    const terminal = { provider: 'paytm', merchantKey: 'mk-9', bridgeApiKey: 'bk-9' };
    const settings = {
      invoice: { paymentTerminal: terminal },
      shop: { taxInvoice: { paymentTerminal: terminal, phone: 'P' }, retailInvoice: { paymentTerminal: terminal } },
    };
    const stripped = stripPaymentTerminalKeys(settings);
    expect(JSON.stringify(stripped)).not.toMatch(/mk-9|bk-9/);
    expect(stripped.shop.taxInvoice).toMatchObject({ phone: 'P', paymentTerminal: { hasMerchantKey: true, hasBridgeApiKey: true } });
    expect(settings.shop.taxInvoice.paymentTerminal.merchantKey).toBe('mk-9');
  });

  it('hands back anything without a terminal unchanged', () => {
    const settings = { shop: { invoice: { phone: 'P' } } };
    expect(stripPaymentTerminalKeys(settings)).toBe(settings);
    expect(stripPaymentTerminalKeys(null)).toBeNull();
  });
});
