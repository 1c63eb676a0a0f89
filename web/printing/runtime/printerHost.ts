/**
 * Network printers are reached by IP address; a host name is refused before any command.
 */
import { checkPrinterIp } from '../config';
import { DirectPrintError } from './printErrors';

/** The address as the shell's raw TCP command takes it (IPv6 in brackets). */
export function requirePrinterAddress(host: string): string {
  const check = checkPrinterIp(host);
  if (!check.ok) throw new DirectPrintError('no_printer', check.message);
  return check.commandHost;
}
