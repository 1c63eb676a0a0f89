'use client';

import { useEffect, useRef, useState } from 'react';
import { isDesktopShellRuntime, shopPath } from '@/foundation/shell';
import { Badge, Button } from '@/foundation/ui';
import { printBridgeUrl } from './printBridgeClient';
import { PRINT_BRIDGE_DOWNLOAD_NAME, PRINT_BRIDGE_DOWNLOAD_PATH, PRINT_BRIDGE_SETUP_PATH, WINDOWS_SETUP_DOWNLOAD_NAME, WINDOWS_SETUP_PATH } from './paths';

export type PrintSetupVariant = 'settings' | 'marketing';

export interface PrintSetupPanelProps {
  variant: PrintSetupVariant;
  desktopPrinting: boolean;
  bridgeConnected: boolean;
  directReady: boolean;
  loading: boolean;
  /** A forced check of desktop printing and the bridge, and the printer list. */
  onRefresh: () => Promise<void> | void;
}

const linkClass = 'font-medium text-primary underline underline-offset-2';

/** How this PC prints directly, and what to set up when it cannot yet. */
export function PrintSetupPanel({ variant, desktopPrinting, bridgeConnected, directReady, loading, onRefresh }: PrintSetupPanelProps) {
  const [connecting, setConnecting] = useState(false);
  const checked = useRef(false);
  const ready = directReady && (desktopPrinting || bridgeConnected);

  const connect = async () => {
    setConnecting(true);
    try {
      await onRefresh();
    } finally {
      setConnecting(false);
    }
  };

  useEffect(() => {
    // The public page asks once on its own, so a running bridge shows as connected at once.
    if (variant !== 'marketing' || ready || checked.current) return;
    checked.current = true;
    void connect();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [variant, ready]);

  if (ready) {
    return (
      <div className="flex flex-wrap items-center gap-3 rounded-md border p-3" data-testid="print-setup-panel">
        <Badge>{desktopPrinting ? 'Direct print ready' : 'Print bridge connected'}</Badge>
        <span className="text-sm text-muted-foreground">{desktopPrinting ? 'Printing is built into Kalvendrix on this PC.' : printBridgeUrl()}</span>
        <Button variant="outline" size="sm" onClick={() => void connect()} disabled={loading || connecting}>
          Refresh printers
        </Button>
      </div>
    );
  }

  if (isDesktopShellRuntime()) {
    return (
      <div className="flex flex-col gap-3 rounded-md border p-3" data-testid="print-setup-panel">
        <Badge variant="outline" className="self-start">Setup required</Badge>
        <p className="text-sm">
          This Kalvendrix install is too old for direct printing, or print commands are unavailable. Download the latest Windows app below,
          reinstall, then click Refresh.
        </p>
        <div className="flex flex-wrap items-center gap-3">
          <a className={linkClass} href={WINDOWS_SETUP_PATH} download={WINDOWS_SETUP_DOWNLOAD_NAME}>
            Download Kalvendrix for Windows
          </a>
          <Button variant="outline" size="sm" onClick={() => void connect()} disabled={loading || connecting}>
            Refresh
          </Button>
        </div>
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-3 rounded-md border p-3" data-testid="print-setup-panel">
      <Badge variant="outline" className="self-start">Setup required</Badge>
      <div className="flex flex-col gap-1">
        <p className="text-sm font-semibold">Recommended: use the Windows app</p>
        <p className="text-sm text-muted-foreground">Kalvendrix prints receipts and labels directly — no Print Bridge needed.</p>
        <a className={linkClass} href={WINDOWS_SETUP_PATH} download={WINDOWS_SETUP_DOWNLOAD_NAME}>
          Download Kalvendrix
        </a>
      </div>
      <div className="flex flex-col gap-1">
        <p className="text-sm font-semibold">Or use Chrome with Print Bridge</p>
        <ol className="list-decimal pl-5 text-sm text-muted-foreground">
          <li>
            Download and run Print Bridge on this PC (<code>.vbs</code> — no CMD window).
          </li>
          <li>Click Connect below and allow local network access if Chrome asks.</li>
        </ol>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <a className={linkClass} href={PRINT_BRIDGE_DOWNLOAD_PATH} download={PRINT_BRIDGE_DOWNLOAD_NAME}>
          Download Print Bridge
        </a>
        <Button size="sm" onClick={() => void connect()} disabled={connecting} data-testid="connect-printers">
          {connecting ? 'Connecting…' : 'Connect printers'}
        </Button>
        {variant === 'marketing' ? (
          <Button variant="outline" size="sm" asChild>
            <a href={shopPath('_', '/invoices/settings/')}>Open invoice settings</a>
          </Button>
        ) : null}
      </div>
      {variant === 'settings' ? (
        <p className="text-xs text-muted-foreground">
          Advanced:{' '}
          <a className={linkClass} href={PRINT_BRIDGE_SETUP_PATH} target="_blank" rel="noopener noreferrer">
            open setup page in browser
          </a>
        </p>
      ) : null}
    </div>
  );
}
