export { DEFAULT_LOCALE, MESSAGES_EN, type MessageCatalogue, type MessageGroup, type MessageKey } from './messagesEn';
export { lookupMessage } from './lookupMessage';
export { MessagesProvider, useLocale, useTranslations, type MessagesProviderProps } from './MessagesProvider';
