'use client';

import type { ReactNode } from 'react';
import { MessagesProvider } from '../i18n/MessagesProvider';
import { MESSAGES_EN } from '../i18n/messagesEn';
import { connectSessionAccessToken } from '../session/connectAccessToken';
import { installBundledStaticFetchRewrite } from '../shell/fetchRewrite';
import { Providers } from './Providers';
import type { RootPorts } from './rootPorts';

// Once per page and before the page router asks for any route data: inside the shell the data of
// "/shop/b/main/..." is read from the built-in "/shop/b/_/...".
if (typeof window !== 'undefined') installBundledStaticFetchRewrite();
// Every cloud request of every page carries the shell's bearer token, whichever modules it loads.
connectSessionAccessToken();

export interface NativeStaticRootProps {
  children: ReactNode;
  ports?: RootPorts;
}

/** The root of every page: the English catalogue around the providers. */
export function NativeStaticRoot({ children, ports }: NativeStaticRootProps) {
  return (
    <MessagesProvider locale="en" messages={MESSAGES_EN}>
      <Providers ports={ports}>{children}</Providers>
    </MessagesProvider>
  );
}
