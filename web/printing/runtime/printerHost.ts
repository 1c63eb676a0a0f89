/**
 * Network printers are reached by IP address: the shell's raw TCP command takes literal
 * addresses only, so a host name is refused here, before any command is sent.
 */
import { DirectPrintError } from './printErrors';

export const PRINTER_IP_REQUIRED_MESSAGE =
  "Enter the printer's IP address, such as 192.168.1.100. Host names are not supported.";

const IPV4 = /^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$/;

/** The address as the shell takes it (IPv6 in brackets), or null when it is no IP address. */
export function printerAddressForShell(host: string): string | null {
  const text = host.trim();
  if (IPV4.test(text)) return text;
  const bare = text.startsWith('[') && text.endsWith(']') ? text.slice(1, -1) : text;
  if (!bare.includes(':') || !/^[0-9A-Fa-f:.]+$/.test(bare)) return null;
  try {
    return new URL(`http://[${bare}]/`).hostname === '' ? null : `[${bare}]`;
  } catch {
    return null;
  }
}

export function requirePrinterAddress(host: string): string {
  const address = printerAddressForShell(host);
  if (!address) throw new DirectPrintError('no_printer', PRINTER_IP_REQUIRED_MESSAGE);
  return address;
}
