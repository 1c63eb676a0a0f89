/** Card machines the counter can drive, and what each needs to be reached. */

export const TERMINAL_PROVIDER_IDS = [
  'none',
  'paytm',
  'pine_labs',
  'razorpay_pos',
  'phonepe',
  'mswipe',
  'generic_bridge',
] as const;
export type TerminalProviderId = (typeof TERMINAL_PROVIDER_IDS)[number];

export type TerminalConnection = 'manual' | 'wireless' | 'bridge';
export type TerminalCredentialField = 'mid' | 'merchantKey' | 'clientId' | 'terminalId' | 'bridgeUrl' | 'bridgeApiKey';

export interface TerminalProviderMeta {
  id: TerminalProviderId;
  label: string;
  connection: TerminalConnection;
  credentialFields: readonly TerminalCredentialField[];
  description: string;
}

const BRIDGE_FIELDS = ['mid', 'merchantKey', 'terminalId', 'bridgeUrl', 'bridgeApiKey'] as const;

export const TERMINAL_PROVIDER_CATALOG: readonly TerminalProviderMeta[] = [
  {
    id: 'none',
    label: 'None (manual)',
    connection: 'manual',
    credentialFields: [],
    description: 'Enter amount on the machine yourself; Kalvendrix records Card/UPI only.',
  },
  {
    id: 'paytm',
    label: 'Paytm EDC',
    connection: 'wireless',
    credentialFields: ['mid', 'merchantKey', 'clientId', 'terminalId'],
    description: 'Wireless Payment Request — amount is pushed to Paytm card machines on your MID.',
  },
  {
    id: 'pine_labs',
    label: 'Pine Labs (Plutus)',
    connection: 'bridge',
    credentialFields: BRIDGE_FIELDS,
    description: 'Uses your Pine Labs wireless bridge URL or local ECR service.',
  },
  {
    id: 'razorpay_pos',
    label: 'Razorpay POS',
    connection: 'bridge',
    credentialFields: BRIDGE_FIELDS,
    description: 'Connect via Razorpay POS bridge or merchant-configured endpoint.',
  },
  {
    id: 'phonepe',
    label: 'PhonePe EDC',
    connection: 'bridge',
    credentialFields: BRIDGE_FIELDS,
    description: 'Connect via PhonePe merchant bridge URL (local or cloud).',
  },
  {
    id: 'mswipe',
    label: 'MSwipe',
    connection: 'bridge',
    credentialFields: ['mid', 'terminalId', 'bridgeUrl', 'bridgeApiKey'],
    description: 'Connect via MSwipe ECR bridge on the billing PC.',
  },
  {
    id: 'generic_bridge',
    label: 'Generic bridge',
    connection: 'bridge',
    credentialFields: ['bridgeUrl', 'bridgeApiKey', 'terminalId'],
    description: 'Any machine with a local HTTP bridge (wired USB ECR, custom middleware).',
  },
];

export function isTerminalProviderId(value: unknown): value is TerminalProviderId {
  return typeof value === 'string' && (TERMINAL_PROVIDER_IDS as readonly string[]).includes(value);
}

/** The catalogue row of a provider; an unknown provider reads as the manual row. */
export function terminalProviderMeta(id: unknown): TerminalProviderMeta {
  return TERMINAL_PROVIDER_CATALOG.find((row) => row.id === id) ?? (TERMINAL_PROVIDER_CATALOG[0] as TerminalProviderMeta);
}
