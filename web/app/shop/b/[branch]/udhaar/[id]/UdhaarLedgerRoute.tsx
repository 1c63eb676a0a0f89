'use client';

import { shareInvoiceOnWhatsApp } from '@/counter';
import { UdhaarLedgerPage } from '@/customers';

// The reminder opens the counter's WhatsApp share (inside the shell, the desktop's browser).
function openReminderChat(message: string, phone: string | null): void {
  shareInvoiceOnWhatsApp(message, phone);
}

export function UdhaarLedgerRoute() {
  return <UdhaarLedgerPage openChat={openReminderChat} />;
}
