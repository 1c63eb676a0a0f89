import { cn } from './cn';

type VariantTable = Record<string, Record<string, string>>;
type VariantChoice<T extends VariantTable> = { [K in keyof T]?: keyof T[K] | null };

/**
 * A class builder for a component with named variants: the base classes, then
 * the chosen (or default) class of each variant, then the caller's classes.
 */
export function variants<T extends VariantTable>(
  base: string,
  table: T,
  defaults: { [K in keyof T]: keyof T[K] },
): (choice?: VariantChoice<T> & { className?: string }) => string {
  return (choice = {}) => {
    const picked = (Object.keys(table) as (keyof T)[]).map((key) => {
      const value = choice[key] ?? defaults[key];
      return table[key]?.[value as string];
    });
    return cn(base, ...picked, choice.className);
  };
}
