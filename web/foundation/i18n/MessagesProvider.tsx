'use client';

import { createContext, useCallback, useContext, useMemo, type ReactNode } from 'react';
import { lookupMessage } from './lookupMessage';
import { DEFAULT_LOCALE, MESSAGES_EN, type MessageCatalogue, type MessageGroup, type MessageKey } from './messagesEn';

interface MessagesContextValue {
  locale: string;
  messages: MessageCatalogue;
}

const MessagesContext = createContext<MessagesContextValue | null>(null);

export interface MessagesProviderProps {
  locale?: string;
  messages?: MessageCatalogue;
  children: ReactNode;
}

/** Supplies the interface texts to every page below it. */
export function MessagesProvider({ locale = DEFAULT_LOCALE, messages = MESSAGES_EN, children }: MessagesProviderProps) {
  const value = useMemo(() => ({ locale, messages }), [locale, messages]);
  return <MessagesContext.Provider value={value}>{children}</MessagesContext.Provider>;
}

/** The catalogue's locale ("en" outside a provider). */
export function useLocale(): string {
  return useContext(MessagesContext)?.locale ?? DEFAULT_LOCALE;
}

/**
 * The texts of one group: `t(key)`. Outside a provider the English catalogue serves, so a
 * component rendered on its own (a test, an error page) still reads its texts.
 */
export function useTranslations<G extends MessageGroup>(group: G): (key: MessageKey<G>) => string {
  const messages = useContext(MessagesContext)?.messages ?? MESSAGES_EN;
  return useCallback((key: MessageKey<G>) => lookupMessage(messages, group, key), [messages, group]);
}
