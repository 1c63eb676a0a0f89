/** The HSN (goods) or SAC (services) code typed for an item: its digits only, 4 to 8 of them; null otherwise. */
export function readHsnSacCode(text: string): string | null {
  const digits = text.replace(/\D/g, '');
  return digits.length >= 4 && digits.length <= 8 ? digits : null;
}
