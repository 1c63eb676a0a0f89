'use client';

import { useSyncExternalStore } from 'react';
import { PrintBridgeStatusCard } from './PrintBridgeStatusCard';
import { PRINT_BRIDGE_DOWNLOAD_NAME, PRINT_BRIDGE_DOWNLOAD_PATH, PRINT_BRIDGE_SETUP_PATH } from './paths';

const noSubscription = () => () => undefined;

/** The public page a shop opens on its counter PC to set up printing from the browser. */
export function PrintBridgeSetupPage() {
  // The page's own public address; the exported page is built without one.
  const address = useSyncExternalStore(
    noSubscription,
    () => `${window.location.origin}${PRINT_BRIDGE_SETUP_PATH}`,
    () => PRINT_BRIDGE_SETUP_PATH,
  );
  return (
    <main className="mx-auto flex min-h-screen max-w-2xl flex-col gap-6 px-4 py-10">
      <header className="flex flex-col gap-2">
        <p className="text-xs font-semibold tracking-widest text-primary">WINDOWS PRINT HELPER</p>
        <h1 className="text-3xl font-bold">Dravelle Print Bridge</h1>
        <p className="text-muted-foreground">
          Use this production link on the same Windows PC that has your printer. Keep the Print Bridge helper running, then connect from
          this page.
        </p>
        <p className="text-sm">
          Official link: <span className="font-mono" data-testid="official-link">{address}</span>
        </p>
        <a
          className="self-start rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground"
          href={PRINT_BRIDGE_DOWNLOAD_PATH}
          download={PRINT_BRIDGE_DOWNLOAD_NAME}
        >
          Download Print Bridge
        </a>
      </header>
      <PrintBridgeStatusCard />
      <ol className="flex list-decimal flex-col gap-2 pl-5 text-sm" data-testid="print-bridge-steps">
        <li>
          Best: install the <strong>Kalvendrix Windows app</strong> — printing is built in.
        </li>
        <li>
          Or download <strong>Print Bridge</strong> (<code>.vbs</code>, runs in the background). PCs that print only from the browser also
          need the bridge program&apos;s runtime, which the helper checks for when it starts.
        </li>
        <li>
          Stay on this PC (not a phone). Click <strong>Connect printers</strong> and allow local network access if Chrome asks.
        </li>
        <li>Open Invoice settings → Direct printers → Test receipt.</li>
      </ol>
    </main>
  );
}
