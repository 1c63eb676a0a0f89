'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { Button, Card, CardContent, CardHeader, CardTitle, FormFeedback, Input, Label, Switch, apiFetch } from '@/foundation';
import { DEFAULT_TEMPLATE_LANGUAGE, DEFAULT_TEMPLATE_NAME, OPS_PATHS, failureText, whatsappPutBody, type WhatsAppForm } from './opsModel';

interface WhatsAppAnswer {
  wabaId: string | null;
  phoneNumberId: string | null;
  hasStoredToken: boolean;
  templateName: string;
  templateLanguage: string;
  enabled: boolean;
  autoSendInvoices: boolean;
  displaySenderLabel: string | null;
}

function formOf(answer: WhatsAppAnswer): WhatsAppForm {
  return {
    wabaId: answer.wabaId ?? '',
    phoneNumberId: answer.phoneNumberId ?? '',
    accessToken: '',
    templateName: answer.templateName || DEFAULT_TEMPLATE_NAME,
    templateLanguage: answer.templateLanguage || DEFAULT_TEMPLATE_LANGUAGE,
    displaySenderLabel: answer.displaySenderLabel ?? '',
    enabled: answer.enabled,
    autoSendInvoices: answer.autoSendInvoices,
  };
}

const TEXT_FIELDS: readonly { key: Exclude<keyof WhatsAppForm, 'enabled' | 'autoSendInvoices' | 'accessToken'>; label: string; hint: string }[] = [
  { key: 'wabaId', label: 'WABA ID', hint: 'WhatsApp Business Account ID' },
  { key: 'phoneNumberId', label: 'Phone number ID', hint: 'From WhatsApp Manager → Phone numbers' },
  { key: 'templateName', label: 'Template name', hint: 'Must match approved Meta template (4 body vars: customer, shop, bill, total).' },
  { key: 'templateLanguage', label: 'Template language', hint: 'en' },
  { key: 'displaySenderLabel', label: 'Display sender label (optional)', hint: 'Shown to shop owner in settings — not message text' },
];

/** The shop's WhatsApp sender. The token only travels to the cloud, and only when replaced. */
export function WhatsAppCard({ orgId }: { orgId: string }) {
  const query = useQuery({
    queryKey: ['ops', 'whatsapp', orgId],
    queryFn: ({ signal }) => apiFetch<WhatsAppAnswer>(OPS_PATHS.whatsapp(orgId), { signal }),
    retry: false,
    staleTime: 0,
  });
  const [form, setForm] = useState<WhatsAppForm | null>(null);
  const [hasToken, setHasToken] = useState(false);
  const [readAt, setReadAt] = useState(0);
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  // Each fresh read (first load, Reload) replaces the fields.
  if (query.data && query.dataUpdatedAt !== readAt) {
    setReadAt(query.dataUpdatedAt);
    setForm(formOf(query.data));
    setHasToken(query.data.hasStoredToken);
  }
  const loadError = query.error ? failureText(query.error, 'Failed to load WhatsApp config') : null;
  const load = () => void query.refetch();

  const save = async () => {
    if (!form) return;
    setSaving(true);
    setMessage(null);
    try {
      const answer = await apiFetch<WhatsAppAnswer>(OPS_PATHS.whatsapp(orgId), { method: 'PUT', body: JSON.stringify(whatsappPutBody(form)) });
      setForm({ ...formOf(answer) });
      setHasToken(answer.hasStoredToken);
      setMessage({ ok: true, text: 'WhatsApp configuration saved.' });
    } catch (error) {
      setMessage({ ok: false, text: failureText(error, 'Failed to save') });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>WhatsApp invoice (Meta Cloud API)</CardTitle>
        <p className="text-sm text-muted-foreground">
          Per-organization sender and template. Tokens are encrypted in the database — paste a new token only when rotating or first setup. Shop
          owners do not see these fields.
        </p>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        {!form ? (
          loadError ? <FormFeedback error={loadError} /> : <p className="text-muted-foreground">Loading WhatsApp config…</p>
        ) : (
          <>
            {TEXT_FIELDS.map((field) => (
              <div key={field.key} className="space-y-1">
                <Label htmlFor={`wa-${field.key}`}>{field.label}</Label>
                <Input id={`wa-${field.key}`} value={form[field.key]} onChange={(event) => setForm({ ...form, [field.key]: event.target.value })} />
                <p className="text-xs text-muted-foreground">{field.hint}</p>
              </div>
            ))}
            <div className="space-y-1">
              <Label htmlFor="wa-token">Access token</Label>
              <Input
                id="wa-token"
                type="password"
                autoComplete="off"
                placeholder={hasToken ? 'Token on file — leave blank to keep, paste new to rotate' : 'Permanent / system user token (required to enable)'}
                value={form.accessToken}
                onChange={(event) => setForm({ ...form, accessToken: event.target.value })}
              />
            </div>
            {(
              [
                ['enabled', 'Enabled', 'Allow Cloud API sends for this organization.'],
                ['autoSendInvoices', 'Auto-send invoices', 'Owner can override in shop settings; requires customer phone on bill.'],
              ] as const
            ).map(([key, title, hint]) => (
              <label key={key} className="flex items-center gap-3">
                <Switch checked={form[key]} onCheckedChange={(value: boolean) => setForm({ ...form, [key]: value })} />
                <span>
                  <span className="font-medium">{title}</span>
                  <span className="block text-xs text-muted-foreground">{hint}</span>
                </span>
              </label>
            ))}
            {message ? (
              message.ok ? (
                <p role="status" className="text-emerald-700">
                  {message.text}
                </p>
              ) : (
                <FormFeedback error={message.text} />
              )
            ) : null}
            <div className="flex gap-2">
              <Button type="button" disabled={saving} onClick={() => void save()}>
                {saving ? 'Saving…' : 'Save WhatsApp config'}
              </Button>
              <Button type="button" variant="outline" onClick={load}>
                Reload
              </Button>
            </div>
          </>
        )}
      </CardContent>
    </Card>
  );
}
