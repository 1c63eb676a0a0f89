import { describe, expect, it } from 'vitest';
import {
  SECRET_PLACEHOLDER,
  defaultPaymentTerminalConfig,
  isTerminalConfigured,
  mergePaymentTerminalConfig,
  parsePaymentTerminalConfig,
  sanitizePaymentTerminalConfig,
} from './paymentTerminal';
import { terminalProviderMeta } from './terminalProviders';

const stored = {
  enabled: true,
  provider: 'pine_labs',
  environment: 'staging',
  mid: ' M-1 ',
  bridgeUrl: ' http://127.0.0.1:8800/ ',
  merchantKey: 'mk-secret',
  bridgeApiKey: 'bk-secret',
};

describe('parsePaymentTerminalConfig', () => {
  it('gives the defaults for junk', () => {
    for (const junk of [null, 'paytm', 7, ['x']]) expect(parsePaymentTerminalConfig(junk)).toEqual(defaultPaymentTerminalConfig());
  });

  it('normalises what it can and defaults the rest', () => {
    const config = parsePaymentTerminalConfig({
      enabled: 'true',
      provider: 'swipe-o-matic',
      autoCollect: 0,
      environment: 'test',
      terminalId: '   ',
      bridgeUrl: '/',
      merchantKey: SECRET_PLACEHOLDER,
    });
    expect(config).toEqual({ ...defaultPaymentTerminalConfig(), autoCollect: true });
  });

  it('trims texts, drops one trailing slash and flags stored keys', () => {
    const config = parsePaymentTerminalConfig(stored);
    expect(config).toMatchObject({ mid: 'M-1', bridgeUrl: 'http://127.0.0.1:8800', environment: 'staging' });
    expect(config).toMatchObject({ hasMerchantKey: true, hasBridgeApiKey: true, merchantKey: 'mk-secret' });
  });

  it('keeps a stored flag without the key (the cloud answered the sanitised form)', () => {
    expect(parsePaymentTerminalConfig({ hasMerchantKey: true }).hasMerchantKey).toBe(true);
  });
});

describe('sanitizePaymentTerminalConfig', () => {
  it('removes both keys and keeps their flags', () => {
    const clean = sanitizePaymentTerminalConfig(stored);
    expect(clean).not.toHaveProperty('merchantKey');
    expect(clean).not.toHaveProperty('bridgeApiKey');
    expect(JSON.stringify(clean)).not.toContain('secret');
    expect(clean).toMatchObject({ hasMerchantKey: true, hasBridgeApiKey: true, provider: 'pine_labs' });
  });
});

describe('mergePaymentTerminalConfig', () => {
  it.each([SECRET_PLACEHOLDER, '', '   '])('a key sent back as %j keeps the stored key', (sent) => {
    const merged = mergePaymentTerminalConfig(stored, { merchantKey: sent, bridgeApiKey: sent, mid: 'M-2' });
    expect(merged.merchantKey).toBe('mk-secret');
    expect(merged.bridgeApiKey).toBe('bk-secret');
    expect(merged.mid).toBe('M-2');
  });

  it('replaces a key that was typed anew', () => {
    expect(mergePaymentTerminalConfig(stored, { merchantKey: 'mk-new' }).merchantKey).toBe('mk-new');
  });

  it('keeps the flags of a sanitised current configuration', () => {
    const merged = mergePaymentTerminalConfig(sanitizePaymentTerminalConfig(stored), { merchantKey: SECRET_PLACEHOLDER });
    expect(merged.merchantKey).toBeUndefined();
    expect(merged.hasMerchantKey).toBe(true);
  });

  it('ignores flags a page sends', () => {
    expect(mergePaymentTerminalConfig({}, { hasMerchantKey: true }).hasMerchantKey).toBe(false);
  });

  it('turns the machine off with provider "none" and keeps it off without a provider', () => {
    expect(mergePaymentTerminalConfig(stored, { provider: 'none' }).enabled).toBe(false);
    expect(mergePaymentTerminalConfig({}, { enabled: true }).enabled).toBe(false);
    expect(mergePaymentTerminalConfig({}, { enabled: true, provider: 'paytm' }).enabled).toBe(true);
  });

  it('clears a text the form emptied', () => {
    expect(mergePaymentTerminalConfig(stored, { mid: ' ', bridgeUrl: null })).not.toHaveProperty('mid');
    expect(mergePaymentTerminalConfig(stored, { bridgeUrl: null })).not.toHaveProperty('bridgeUrl');
  });
});

describe('isTerminalConfigured', () => {
  it.each([
    [{ enabled: false, provider: 'generic_bridge', bridgeUrl: 'http://x' }, false],
    [{ enabled: true, provider: 'none', bridgeUrl: 'http://x' }, false],
    [{ enabled: true, provider: 'paytm', mid: 'M', clientId: 'C' }, false],
    [{ enabled: true, provider: 'paytm', mid: 'M', clientId: 'C', hasMerchantKey: true }, true],
    [{ enabled: true, provider: 'paytm', mid: 'M', clientId: 'C', merchantKey: 'k' }, true],
    [{ enabled: true, provider: 'generic_bridge' }, false],
    [{ enabled: true, provider: 'generic_bridge', bridgeUrl: 'http://x' }, true],
    [{ enabled: true, provider: 'phonepe', mid: 'M' }, false],
    [{ enabled: true, provider: 'phonepe', mid: 'M', hasMerchantKey: true }, true],
    [{ enabled: true, provider: 'mswipe', bridgeUrl: 'http://x' }, true],
  ])('%o → %s', (config, configured) => {
    expect(isTerminalConfigured(config)).toBe(configured);
  });
});

describe('terminalProviderMeta', () => {
  it('falls back to the manual row', () => {
    expect(terminalProviderMeta('paytm').label).toBe('Paytm EDC');
    expect(terminalProviderMeta('toString').id).toBe('none');
    expect(terminalProviderMeta(undefined).label).toBe('None (manual)');
  });
});
