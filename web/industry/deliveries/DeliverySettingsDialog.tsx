'use client';

import { useState } from 'react';
import { X } from 'lucide-react';
import { apiFetch } from '@/foundation/api';
import type { DeliveryTrackingSettings } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Badge, Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label, useToast } from '../projects/projectKit';

type PresetKey = 'deliveryServices' | 'courierServices' | 'orderSources';

const LISTS: ReadonlyArray<{ key: PresetKey; title: string; hint: string }> = [
  { key: 'deliveryServices', title: 'Delivery services', hint: 'Who arranges delivery (e.g. your own rider, a partner’s delivery team).' },
  { key: 'courierServices', title: 'Courier services', hint: 'Carriers you track (e.g. TRACKON, Amazon).' },
  { key: 'orderSources', title: 'Order sources', hint: 'Where orders come from (e.g. Instagram, WhatsApp).' },
];

/** A list with one more value: trimmed, and left out when it repeats one ignoring case. */
export function addPreset(list: readonly string[], value: string): string[] {
  const text = value.trim();
  if (text === '' || list.some((v) => v.toLocaleLowerCase('en-IN') === text.toLocaleLowerCase('en-IN'))) return [...list];
  return [...list, text];
}

function TagList({ title, hint, values, onChange }: { title: string; hint: string; values: string[]; onChange: (v: string[]) => void }) {
  const [draft, setDraft] = useState('');
  function add() {
    onChange(addPreset(values, draft));
    setDraft('');
  }
  return (
    <section className="space-y-2" aria-label={title}>
      <div>
        <Label>{title}</Label>
        <p className="text-xs text-muted-foreground">{hint}</p>
      </div>
      <div className="flex flex-wrap gap-1">
        {values.map((v) => (
          <Badge key={v} variant="secondary" className="gap-1">
            {v}
            <button type="button" aria-label={`Remove ${v}`} onClick={() => onChange(values.filter((x) => x !== v))}><X className="h-3 w-3" /></button>
          </Badge>
        ))}
      </div>
      <div className="flex gap-2">
        <Input value={draft} placeholder="Type and press Add" onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => { if (e.key === 'Enter') { e.preventDefault(); add(); } }} />
        <Button type="button" variant="outline" onClick={add}>Add</Button>
      </div>
    </section>
  );
}

export function DeliverySettingsDialog({ open, onOpenChange, settings }: { open: boolean; onOpenChange: (open: boolean) => void; settings: DeliveryTrackingSettings }) {
  const { toast } = useToast();
  const [lists, setLists] = useState<Record<PresetKey, string[]>>(() => ({
    deliveryServices: settings.deliveryServices, courierServices: settings.courierServices, orderSources: settings.orderSources,
  }));
  const [saving, setSaving] = useState(false);
  async function save() {
    setSaving(true);
    try {
      await apiFetch('/api/v1/deliveries/settings', { method: 'PATCH', body: JSON.stringify(lists) });
      await useAuthStore.getState().bootstrap();
      onOpenChange(false);
    } catch (error) {
      toast({ title: error instanceof Error ? error.message : 'Could not save presets', variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  }
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[90vh] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Delivery settings</DialogTitle>
          <DialogDescription>Presets appear when creating shipments (you can still type custom values).</DialogDescription>
        </DialogHeader>
        <div className="space-y-4">
          {LISTS.map((l) => (
            <TagList key={l.key} title={l.title} hint={l.hint} values={lists[l.key]} onChange={(v) => setLists((s) => ({ ...s, [l.key]: v }))} />
          ))}
        </div>
        <DialogFooter>
          <Button onClick={() => void save()} disabled={saving}>{saving ? 'Saving…' : 'Save presets'}</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
