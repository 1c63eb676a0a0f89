'use client';

import { useCallback, useState } from 'react';
import { isPrintBridgeAvailable } from './printBridgeClient';
import { PrintSetupPanel } from './PrintSetupPanel';

/** The setup panel of the public setup page: ready as soon as the bridge answers. */
export function PrintBridgeStatusCard() {
  const [connected, setConnected] = useState(false);
  const [loading, setLoading] = useState(false);
  const refresh = useCallback(async () => {
    setLoading(true);
    try {
      setConnected(await isPrintBridgeAvailable(true));
    } finally {
      setLoading(false);
    }
  }, []);
  return (
    <PrintSetupPanel variant="marketing" desktopPrinting={false} bridgeConnected={connected} directReady={connected} loading={loading} onRefresh={refresh} />
  );
}
