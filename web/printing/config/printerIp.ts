/**
 * Network printers are reached by literal address: the shell's raw TCP command resolves no
 * names, so a host name would only fail later at the counter. One check serves the settings
 * card (refuse before saving) and the print runtime (refuse before sending).
 */
export const PRINTER_IP_MESSAGE = 'Enter the printer\'s IP address, such as 192.168.1.100. Host names are not supported.';

export type PrinterIpCheck =
  | {
      ok: true;
      /** The address as stored: IPv4 as typed, IPv6 in its canonical form without brackets. */
      ip: string;
      /** The address as the raw TCP command takes it: IPv6 in brackets. */
      commandHost: string;
    }
  | { ok: false; message: typeof PRINTER_IP_MESSAGE };

const IPV4_PART = '(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)';
const IPV4 = new RegExp(`^${IPV4_PART}(\\.${IPV4_PART}){3}$`);

function canonicalIpv6(text: string): string | null {
  if (!text.includes(':') || !/^[0-9a-fA-F:.]+$/.test(text)) return null;
  try {
    const host = new URL(`http://[${text}]/`).hostname;
    return host.startsWith('[') && host.endsWith(']') ? host.slice(1, -1) : null;
  } catch {
    return null;
  }
}

/** Checks a printer address: a four-part IPv4 address or an IPv6 address (brackets optional). */
export function checkPrinterIp(value: unknown): PrinterIpCheck {
  const text = typeof value === 'string' ? value.trim() : '';
  if (IPV4.test(text)) return { ok: true, ip: text, commandHost: text };
  const inner = text.startsWith('[') && text.endsWith(']') ? text.slice(1, -1) : text;
  const ipv6 = canonicalIpv6(inner);
  if (ipv6) return { ok: true, ip: ipv6, commandHost: `[${ipv6}]` };
  return { ok: false, message: PRINTER_IP_MESSAGE };
}
