'use client';

import { QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { getQueryClient } from '../api/getQueryClient';
import { ToastProvider } from '../ui/ToastProvider';
import { UpdateGate } from '../update/UpdateGate';
import { ActiveOrgModulesFromSession } from './ActiveOrgModulesFromSession';
import { ChunkErrorReload } from './ChunkErrorReload';
import { DesktopScaleMark } from './DesktopScaleMark';
import { LocalDataErrorToasts } from './LocalDataErrorToasts';
import { NativeSessionGate } from './NativeSessionGate';
import { ReturnFromCloudSite } from './ReturnFromCloudSite';
import type { RootPorts } from './rootPorts';
import { SessionNotVerifiedBanner } from './SessionNotVerifiedBanner';
import { ThemeFollower } from './ThemeFollower';
import { WebSessionClient } from './WebSessionClient';

export interface ProvidersProps {
  children: ReactNode;
  ports?: RootPorts;
}

/**
 * Everything every page runs inside, from the outside in: the cookie session client; the theme
 * (following the system while so chosen; its init script sits in the page head); the query
 * cache; the toasts; the reload after failed script loads; the return from the cloud site; and
 * the native session gate with the local-data toasts, the session banner, the scale mark and the
 * update gate.
 */
export function Providers({ children, ports = {} }: ProvidersProps) {
  return (
    <WebSessionClient>
      <ThemeFollower>
        <QueryClientProvider client={getQueryClient()}>
          <ToastProvider>
            <ChunkErrorReload />
            <ReturnFromCloudSite />
            <NativeSessionGate>
              <LocalDataErrorToasts subscribe={ports.subscribeLocalDataErrors} />
              <SessionNotVerifiedBanner source={ports.sessionBlocked} />
              <DesktopScaleMark />
              <UpdateGate>
                <ActiveOrgModulesFromSession>{children}</ActiveOrgModulesFromSession>
              </UpdateGate>
            </NativeSessionGate>
          </ToastProvider>
        </QueryClientProvider>
      </ThemeFollower>
    </WebSessionClient>
  );
}
