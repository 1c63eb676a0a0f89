'use client';

import { useAuthStore } from '@/foundation/session';
import { powerBiEmbedAddress } from './powerBi';

const GUIDE = 'https://learn.microsoft.com/power-bi/collaborate-share/service-embed-secure';

function orgEmbedSetting(settings: unknown): unknown {
  const shop = (settings as { shop?: { powerBiEmbedUrl?: unknown } } | null)?.shop;
  return shop?.powerBiEmbedUrl ?? process.env.NEXT_PUBLIC_POWER_BI_EMBED_URL;
}

/** The organisation's Power BI dashboard in a sandboxed frame, or how to set one up. */
export function PowerBiPanel() {
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const address = powerBiEmbedAddress(orgEmbedSetting(settings));
  if (address) {
    return <iframe title="Power BI dashboard" src={address} className="h-[560px] w-full rounded-lg border" allowFullScreen sandbox="allow-scripts allow-same-origin allow-popups allow-forms" />;
  }
  return (
    <div className="rounded-lg border border-dashed p-4 text-sm text-muted-foreground">
      <p>
        Publish a report to the Power BI service, enable secure embedding for it, and set <code>shop.powerBiEmbedUrl</code> in the organisation settings to
        show it here.
      </p>
      <a href={GUIDE} target="_blank" rel="noopener noreferrer" className="mt-2 inline-block font-medium text-primary underline">
        Microsoft’s guide to secure embedding
      </a>
    </div>
  );
}
