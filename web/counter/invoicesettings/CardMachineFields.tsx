'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { Button } from '@/foundation/ui';
import {
  TERMINAL_PROVIDER_CATALOG,
  terminalProviderMeta,
  type TerminalCredentialField,
  type TerminalEnvironment,
  type TerminalProviderId,
} from '../settings';
import { failureTextOf } from '../submit/sendSale';
import { terminalKeyShown } from './invoiceSettingsForm';
import type { TerminalKeysStored, TerminalValues } from './invoiceSettingsValues';
import { Field, SelectField, SwitchRow } from './tabs/fields';

export const TERMINAL_BRIDGE_PATH = '/api/v1/shop/payment-terminal/bridge';
export const TERMINAL_TEST_PATH = '/api/v1/shop/payment-terminal/test';

/**
 * Who edits what: the owner every field; a billing member only a wired (bridge) machine's
 * provider, address, terminal and bridge key; anyone else nothing.
 */
export type CardMachineEditing = 'all' | 'bridge' | 'none';

type TextField = Exclude<TerminalCredentialField, 'merchantKey' | 'bridgeApiKey'>;

const TEXT_FIELDS: readonly { field: TextField; label: string; hint?: string }[] = [
  { field: 'mid', label: 'Merchant ID (MID)' },
  { field: 'clientId', label: 'Client ID' },
  { field: 'terminalId', label: 'Terminal ID (TID)' },
  { field: 'bridgeUrl', label: 'Bridge URL', hint: 'Local middleware for wired USB or vendor SDK (Pine Labs, Razorpay, etc.).' },
];

const BRIDGE_FIELDS: readonly (TerminalCredentialField | 'storeId')[] = ['bridgeUrl', 'bridgeApiKey', 'terminalId'];

/** The providers a view may choose: the billing setup sets up only wired / bridge machines. */
export function terminalProviderChoices(editing: CardMachineEditing) {
  return TERMINAL_PROVIDER_CATALOG.filter((p) => editing !== 'bridge' || p.id === 'none' || p.connection === 'bridge');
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

export interface CardMachineFieldsProps {
  terminal: TerminalValues;
  onChange(change: Partial<TerminalValues>): void;
  editing: CardMachineEditing;
  stored: TerminalKeysStored;
}

/**
 * The card machine's choices and credential fields, the same on the settings page's tab and on
 * the staff form. Keys are never shown: a stored one appears as the mask until retyped.
 */
export function CardMachineFields({ terminal, onChange, editing, stored }: CardMachineFieldsProps) {
  const [testNote, setTestNote] = useState<string | null>(null);
  const [testing, setTesting] = useState(false);
  const meta = terminalProviderMeta(terminal.provider);
  const shows = (field: TerminalCredentialField | 'storeId') =>
    field === 'storeId' ? meta.connection === 'wireless' : meta.credentialFields.includes(field);
  const editable = (field: TerminalCredentialField | 'storeId') => editing === 'all' || (editing === 'bridge' && BRIDGE_FIELDS.includes(field));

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

  const keyField = (field: 'merchantKey' | 'bridgeApiKey', label: string, hasStored: boolean, hint?: string) => (
    <Field
      id={`term-${field}`}
      label={label}
      type="password"
      readOnly={!editable(field)}
      value={terminalKeyShown(terminal[field], hasStored)}
      // The mask is shown, never sent as a typed key.
      onChange={(v) => onChange({ [field]: v.replace(/\*/g, '') })}
      hint={hint}
    />
  );

  return (
    <div className="grid gap-4 sm:grid-cols-2">
      <SelectField
        id="term-provider"
        label="Card machine"
        value={terminal.provider}
        disabled={editing === 'none'}
        onChange={(v) => onChange({ provider: v as TerminalProviderId })}
        options={terminalProviderChoices(editing).map((p) => [p.id, p.label] as const)}
        hint={meta.description}
      />
      <SelectField
        id="term-env"
        label="Environment"
        value={terminal.environment}
        disabled={editing !== 'all'}
        onChange={(v) => onChange({ environment: v as TerminalEnvironment })}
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
          disabled={terminal.provider === 'none' || editing === 'none'}
          onChange={(on) => onChange({ enabled: on })}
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
          onChange={(v) => onChange({ [f.field]: v })}
        />
      ))}
      {shows('storeId') ? (
        <Field id="term-storeId" label="Store ID (optional)" readOnly={!editable('storeId')} value={terminal.storeId} onChange={(v) => onChange({ storeId: v })} />
      ) : null}
      {shows('merchantKey') ? keyField('merchantKey', 'Merchant key', stored.hasMerchantKey, 'Stored securely on the server; never shown again after save.') : null}
      {shows('bridgeApiKey') ? keyField('bridgeApiKey', 'Bridge API key (optional)', stored.hasBridgeApiKey) : null}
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
    </div>
  );
}
