'use client';

import { Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui';
import { CardMachineFields } from '../CardMachineFields';
import type { TerminalKeysStored, TerminalValues } from '../invoiceSettingsValues';
import type { TabProps } from './fields';

export interface CardMachineTabProps extends TabProps {
  owner: boolean;
  stored: TerminalKeysStored;
}

export function CardMachineTab({ values, update, owner, stored }: CardMachineTabProps) {
  const onChange = (change: Partial<TerminalValues>) => update((v) => ({ ...v, terminal: { ...v.terminal, ...change } }));
  return (
    <Card>
      <CardHeader>
        <CardTitle>Card machine</CardTitle>
      </CardHeader>
      <CardContent>
        <CardMachineFields terminal={values.terminal} onChange={onChange} editing={owner ? 'all' : 'bridge'} stored={stored} />
      </CardContent>
    </Card>
  );
}
