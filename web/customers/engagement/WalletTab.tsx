'use client';

import { useState } from 'react';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/foundation/ui';
import { NumberField, SwitchRow } from './ProgrammeFields';
import { SaveButton, type ProgrammeFormProps } from './ProgrammeTab';
import { walletFormOf, walletSaveBody } from './programmeForms';
import type { WalletProgram } from './programmes';

export function WalletTab({ program, readOnly, save, saving }: ProgrammeFormProps<WalletProgram>) {
  const [form, setForm] = useState(() => walletFormOf(program));
  return (
    <Card>
      <CardHeader>
        <CardTitle>Store wallet</CardTitle>
        <CardDescription>Let customers preload money and pay from their wallet balance at billing.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <SwitchRow id="wallet-enabled" label="Enable store wallet" checked={form.enabled} disabled={readOnly} onChange={(enabled) => setForm((f) => ({ ...f, enabled }))} />
        <div className="max-w-sm">
          <NumberField
            id="wallet-max-balance"
            label="Maximum balance per customer (₹, optional)"
            value={form.maxBalance}
            placeholder="No cap"
            disabled={readOnly}
            hint="Blank = no cap"
            onChange={(maxBalance) => setForm((f) => ({ ...f, maxBalance }))}
          />
        </div>
        <SaveButton label="Save wallet" readOnly={readOnly} saving={saving} onClick={() => save({ body: walletSaveBody(form) })} />
      </CardContent>
    </Card>
  );
}
