import { isSettingsRecord, ownValue, readBoolean, readTrimmed, type SettingsRecord } from './settingsValues';
import { isTerminalProviderId, type TerminalProviderId } from './terminalProviders';

/** What a settings form shows, and sends back, in place of a stored key. */
export const SECRET_PLACEHOLDER = '********';

export type TerminalEnvironment = 'staging' | 'production';

/**
 * A card machine's configuration as the cloud stores it. The merchant and bridge keys are
 * secrets: only the cloud holds them; pages see `SanitizedPaymentTerminalConfig`, which
 * says whether a key is stored but never what it is.
 */
export interface PaymentTerminalConfig {
  enabled: boolean;
  provider: TerminalProviderId;
  autoCollect: boolean;
  environment: TerminalEnvironment;
  mid?: string;
  clientId?: string;
  terminalId?: string;
  storeId?: string;
  bridgeUrl?: string;
  merchantKey?: string;
  bridgeApiKey?: string;
  hasMerchantKey: boolean;
  hasBridgeApiKey: boolean;
}

export type SanitizedPaymentTerminalConfig = Omit<PaymentTerminalConfig, 'merchantKey' | 'bridgeApiKey'>;

const TEXT_FIELDS = ['mid', 'clientId', 'terminalId', 'storeId'] as const;
const KEY_FIELDS = ['merchantKey', 'bridgeApiKey'] as const;
type KeyField = (typeof KEY_FIELDS)[number];
const KEY_FLAG: Record<KeyField, 'hasMerchantKey' | 'hasBridgeApiKey'> = {
  merchantKey: 'hasMerchantKey',
  bridgeApiKey: 'hasBridgeApiKey',
};

export function defaultPaymentTerminalConfig(): PaymentTerminalConfig {
  return {
    enabled: false,
    provider: 'none',
    autoCollect: true,
    environment: 'production',
    hasMerchantKey: false,
    hasBridgeApiKey: false,
  };
}

function readBridgeUrl(value: unknown): string | undefined {
  const trimmed = readTrimmed(value);
  if (trimmed === undefined) return undefined;
  const withoutSlash = trimmed.endsWith('/') ? trimmed.slice(0, -1) : trimmed;
  return withoutSlash === '' ? undefined : withoutSlash;
}

/** A real key: not empty and not the mask a form sends back. */
function readKey(value: unknown): string | undefined {
  const trimmed = readTrimmed(value);
  return trimmed === undefined || trimmed === SECRET_PLACEHOLDER ? undefined : trimmed;
}

/** Reads a stored configuration; anything unreadable gives the defaults. */
export function parsePaymentTerminalConfig(value: unknown): PaymentTerminalConfig {
  const config = defaultPaymentTerminalConfig();
  if (!isSettingsRecord(value)) return config;
  config.enabled = ownValue(value, 'enabled') === true;
  const provider = ownValue(value, 'provider');
  if (isTerminalProviderId(provider)) config.provider = provider;
  config.autoCollect = ownValue(value, 'autoCollect') !== false;
  const environment = ownValue(value, 'environment');
  if (environment === 'staging' || environment === 'production') config.environment = environment;
  for (const field of TEXT_FIELDS) {
    const text = readTrimmed(ownValue(value, field));
    if (text !== undefined) config[field] = text;
  }
  const bridgeUrl = readBridgeUrl(ownValue(value, 'bridgeUrl'));
  if (bridgeUrl !== undefined) config.bridgeUrl = bridgeUrl;
  for (const field of KEY_FIELDS) {
    const key = readKey(ownValue(value, field));
    if (key !== undefined) config[field] = key;
    config[KEY_FLAG[field]] = key !== undefined || ownValue(value, KEY_FLAG[field]) === true;
  }
  return config;
}

/** The configuration without its two keys; the "has a key" flags stay. */
export function sanitizePaymentTerminalConfig(value: unknown): SanitizedPaymentTerminalConfig {
  const config: Partial<PaymentTerminalConfig> = parsePaymentTerminalConfig(value);
  for (const field of KEY_FIELDS) delete config[field];
  return config as SanitizedPaymentTerminalConfig;
}

function applyTextPatch(config: PaymentTerminalConfig, field: (typeof TEXT_FIELDS)[number] | 'bridgeUrl', value: unknown): void {
  if (value === undefined) return;
  if (value !== null && typeof value !== 'string') return;
  const text = field === 'bridgeUrl' ? readBridgeUrl(value) : readTrimmed(value);
  if (text === undefined) delete config[field];
  else config[field] = text;
}

/**
 * Overlays a form's changes on the stored configuration. A key sent back as the mask, or
 * left empty, keeps the stored key; the flags follow the keys that result (or the stored
 * flags when the stored side is itself sanitised). Switching the provider to "none" turns
 * the machine off, and only a real provider can be on.
 */
export function mergePaymentTerminalConfig(current: unknown, patch: unknown): PaymentTerminalConfig {
  const base = parsePaymentTerminalConfig(current);
  if (!isSettingsRecord(patch)) return base;
  const next: PaymentTerminalConfig = { ...base };
  const change = (key: string): unknown => ownValue(patch as SettingsRecord, key);

  const enabled = readBoolean(change('enabled'));
  if (enabled !== undefined) next.enabled = enabled;
  const provider = change('provider');
  if (isTerminalProviderId(provider)) next.provider = provider;
  const autoCollect = readBoolean(change('autoCollect'));
  if (autoCollect !== undefined) next.autoCollect = autoCollect;
  const environment = change('environment');
  if (environment === 'staging' || environment === 'production') next.environment = environment;
  for (const field of TEXT_FIELDS) applyTextPatch(next, field, change(field));
  applyTextPatch(next, 'bridgeUrl', change('bridgeUrl'));

  for (const field of KEY_FIELDS) {
    const typed = readKey(change(field));
    if (typed !== undefined) next[field] = typed;
    next[KEY_FLAG[field]] = next[field] !== undefined || base[KEY_FLAG[field]];
  }

  if (next.provider === 'none') next.enabled = false;
  return next;
}

function hasMerchantKey(config: PaymentTerminalConfig): boolean {
  return config.merchantKey !== undefined || config.hasMerchantKey;
}

/** Whether the counter can push an amount to the machine with this configuration. */
export function isTerminalConfigured(value: unknown): boolean {
  const config = parsePaymentTerminalConfig(value);
  if (!config.enabled || config.provider === 'none') return false;
  if (config.provider === 'paytm') return !!config.mid && !!config.clientId && hasMerchantKey(config);
  if (config.provider === 'generic_bridge') return !!config.bridgeUrl;
  return !!config.bridgeUrl || (!!config.mid && hasMerchantKey(config));
}
