'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/foundation/ui';
import {
  TERMINAL_PROVIDER_CATALOG,
  terminalProviderMeta,
  type TerminalCredentialField,
  type TerminalEnvironment,
  type TerminalProviderId,
} from '../../settings';
import { failureTextOf } from '../../submit/sendSale';
import { terminalKeyShown } from '../invoiceSettingsForm';
import type { TerminalKeysStored, TerminalValues } from '../invoiceSettingsValues';
import { Field, SelectField, SwitchRow, type TabProps } from './fields';

export const TERMINAL_BRIDGE_PATH = '/api/v1/shop/payment-terminal/bridge';
export const TERMINAL_TEST_PATH = '/api/v1/shop/payment-terminal/test';

type TextField = Exclude<TerminalCredentialField, 'merchantKey' | 'bridgeApiKey'> | 'storeId';

const TEXT_FIELDS: readonly { field: TextField; label: string; hint?: string }[] = [
  { field: 'mid', label: 'Merchant ID (MID)' },
  { field: 'clientId', label: 'Client ID' },
  { field: 'terminalId', label: 'Terminal ID (TID)' },
  { field: 'bridgeUrl', label: 'Bridge URL', hint: 'Local middleware for wired USB or vendor SDK (Pine Labs, Razorpay, etc.).' },
];

/** The providers a view may choose: the billing setup sets up only wired / bridge machines. */
export function terminalProviderChoices(owner: boolean) {
  return TERMINAL_PROVIDER_CATALOG.filter((p) => owner || p.id === 'none' || p.connection === 'bridge');
}

/** The body of the billing setup's own save: keys only when typed, never the mask. */
export function bridgeSaveBody(values: TerminalValues) {
  const key = values.bridgeApiKey.trim();
  return {
    kind: 'bridge',
    provider: values.provider,
    enabled: values.provider !== 'none' && values.enabled,
    bridgeUrl: values.bridgeUrl.trim() || null,
    terminalId: values.terminalId.trim() || null,
    ...(key ? { bridgeApiKey: key } : {}),
  };
}

export interface CardMachineTabProps extends TabProps {
  owner: boolean;
  stored: TerminalKeysStored;
}

export function CardMachineTab({ values, update, owner, stored }: CardMachineTabProps) {
  const [testNote, setTestNote] = useState<string | null>(null);
  const [testing, setTesting] = useState(false);
  const terminal = values.terminal;
  const meta = terminalProviderMeta(terminal.provider);
  const setTerminal = (change: Partial<TerminalValues>) => update((v) => ({ ...v, terminal: { ...v.terminal, ...change } }));
  const shows = (field: TerminalCredentialField | 'storeId') =>
    field === 'storeId' ? meta.connection === 'wireless' : meta.credentialFields.includes(field);
  const editable = (field: TerminalCredentialField | 'storeId') => owner || field === 'bridgeUrl' || field === 'bridgeApiKey' || field === 'terminalId';

  async function test() {
    setTesting(true);
    try {
      const answer = await apiFetch<{ message?: string }>(TERMINAL_TEST_PATH, { method: 'POST', body: '{}' });
      setTestNote(answer?.message ?? 'Connection test failed');
    } catch (error) {
      setTestNote(failureTextOf(error, 'Connection test failed'));
    } finally {
      setTesting(false);
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle>Card machine</CardTitle>
        <CardDescription>{meta.description}</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4 sm:grid-cols-2">
        <SelectField
          id="term-provider"
          label="Card machine"
          value={terminal.provider}
          onChange={(v) => setTerminal({ provider: v as TerminalProviderId })}
          options={terminalProviderChoices(owner).map((p) => [p.id, p.label] as const)}
        />
        <SelectField
          id="term-env"
          label="Environment"
          value={terminal.environment}
          disabled={!owner}
          onChange={(v) => setTerminal({ environment: v as TerminalEnvironment })}
          options={[
            ['production', 'Production'],
            ['staging', 'Staging / test'],
          ]}
        />
        <div className="sm:col-span-2">
          <SwitchRow
            id="term-enabled"
            label="POS on Card / UPI"
            hint="When enabled, Card and UPI bills wait for the machine before saving and printing"
            checked={terminal.enabled}
            disabled={terminal.provider === 'none'}
            onChange={(on) => setTerminal({ enabled: on })}
          />
          <p className="text-xs text-muted-foreground">
            Save or Save &amp; print sends the bill amount to the card machine first. The receipt prints only after payment succeeds on the POS.
          </p>
        </div>
        {TEXT_FIELDS.filter((f) => shows(f.field)).map((f) => (
          <Field
            key={f.field}
            id={`term-${f.field}`}
            label={f.label}
            hint={f.hint}
            readOnly={!editable(f.field)}
            value={terminal[f.field]}
            onChange={(v) => setTerminal({ [f.field]: v })}
          />
        ))}
        {shows('storeId') ? (
          <Field id="term-storeId" label="Store ID (optional)" readOnly={!owner} value={terminal.storeId} onChange={(v) => setTerminal({ storeId: v })} />
        ) : null}
        {shows('merchantKey') ? (
          <Field
            id="term-merchantKey"
            label="Merchant key"
            type="password"
            readOnly={!owner}
            value={terminalKeyShown(terminal.merchantKey, stored.hasMerchantKey)}
            onChange={(v) => setTerminal({ merchantKey: v.replace(/\*/g, '') })}
            hint="Stored securely on the server; never shown again after save."
          />
        ) : null}
        {shows('bridgeApiKey') ? (
          <Field
            id="term-bridgeApiKey"
            label="Bridge API key (optional)"
            type="password"
            value={terminalKeyShown(terminal.bridgeApiKey, stored.hasBridgeApiKey)}
            onChange={(v) => setTerminal({ bridgeApiKey: v.replace(/\*/g, '') })}
          />
        ) : null}
        {terminal.provider !== 'none' ? (
          <div className="flex items-center gap-3 sm:col-span-2">
            <Button variant="outline" disabled={testing} onClick={() => void test()}>
              Test connection
            </Button>
            {testNote ? (
              <p className="text-sm" role="status">
                {testNote}
              </p>
            ) : null}
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
