import { upperFirst } from '../sectors/variantAxis';
import { SHOP_SECTORS, type ShopSector } from '../sectors/shopSectors';

export interface CatalogSubCategory {
  key: string;
  label: string;
}

export interface CatalogCategory {
  sector: ShopSector;
  key: string;
  label: string;
  subcategories: readonly CatalogSubCategory[];
}

/** Every subcategory list ends with these two. */
export const CATEGORY_LIST_ENDING: readonly CatalogSubCategory[] = [
  { key: 'general', label: 'General' },
  { key: 'misc', label: 'Miscellaneous' },
];

const AUDIENCE = ['men', 'women', 'kids', 'unisex'];

/** "first-aid" reads as "First aid". */
export function labelFromKey(key: string): string {
  return upperFirst(key.replace(/-/g, ' '));
}

/**
 * One category: "key:Label", then its subcategories as "key" or "key:Label" (a key alone
 * takes its label from the key); "audience" stands for the Men/Women/Kids/Unisex list.
 */
type CategoryRow = readonly [category: string, subs?: readonly string[] | 'audience'];

function readKeyAndLabel(entry: string): CatalogSubCategory {
  const colon = entry.indexOf(':');
  return colon < 0 ? { key: entry, label: labelFromKey(entry) } : { key: entry.slice(0, colon), label: entry.slice(colon + 1) };
}

const CATEGORY_ROWS: Readonly<Record<ShopSector, readonly CategoryRow[]>> = {
  CLOTHING: [
    ['tshirts:T-Shirts', 'audience'],
    ['shirts:Shirts', 'audience'],
    ['jeans:Jeans', 'audience'],
    ['trousers:Trousers', 'audience'],
    ['shorts:Shorts', 'audience'],
    ['jackets:Jackets', 'audience'],
    ['sweaters:Sweaters', 'audience'],
    ['hoodies:Hoodies', 'audience'],
    ['innerwear:Innerwear', ['men-inner:Men', 'women-inner:Women', 'socks:Socks']],
    ['ethnic:Ethnic Wear', ['sherwani:Sherwani & Kurta', 'lehenga:Lehenga & Suit', 'sarees:Sarees', 'dupatta:Dupatta & Stole']],
    ['kids:Kids Wear', ['boys', 'girls', 'infants']],
    ['accessories:Accessories', ['bags', 'belts', 'watches', 'caps:Caps & Hats']],
    ['clothing-footwear:Footwear', ['men-shoes:Men', 'women-shoes:Women', 'kids-shoes:Kids']],
    ['other:Other'],
  ],
  FOOTWEAR: [
    ['casual-shoes:Casual Shoes', 'audience'],
    ['formal-shoes:Formal Shoes', 'audience'],
    ['sports-shoes:Sports Shoes', 'audience'],
    ['sandals:Sandals & Slippers', 'audience'],
    ['boots:Boots', 'audience'],
    ['school-shoes:School Shoes', ['boys', 'girls']],
    ['footwear-care:Shoe Care & Accessories', ['polish:Polish & Cream', 'insoles', 'laces']],
    ['other:Other'],
  ],
  GROCERY: [
    ['staples:Staples & Rice', ['rice', 'atta:Atta & Flour', 'dal:Dal & Pulses', 'oil:Cooking oil', 'sugar:Sugar & Salt']],
    ['snacks:Snacks & Biscuits', ['biscuits', 'chips:Chips & Namkeen', 'chocolates', 'instant:Instant noodles']],
    ['beverages:Beverages', ['soft-drinks', 'juices', 'tea-coffee:Tea & Coffee', 'water']],
    ['dairy:Dairy & Bread', ['milk', 'curd:Curd & Paneer', 'bread:Bread & Bakery', 'eggs']],
    ['personal-care:Personal Care', ['soap:Soap & Bath', 'shampoo:Hair care', 'oral:Oral care', 'skincare:Skin care']],
    ['household:Household', ['cleaning', 'detergent', 'utensils']],
    ['spices:Spices & Masala', ['whole:Whole spices', 'powder:Powder masala', 'ready-mix:Ready mix']],
    ['frozen:Frozen & Cold', ['ice-cream', 'frozen-veg', 'cold-drinks']],
    ['other:Other'],
  ],
  ELECTRONICS: [
    ['mobile:Mobile & Tablets', ['smartphones', 'feature-phones', 'tablets']],
    [
      'electronics-accessories:Accessories',
      ['cases:Cases & covers', 'chargers:Chargers & cables', 'earphones', 'power-banks'],
    ],
    ['appliances:Appliances', ['kitchen', 'cooling:Cooling & fans', 'small:Small appliances']],
    ['computer:Computer & IT', ['laptops', 'desktops', 'storage:Storage & memory', 'peripherals']],
    ['audio:Audio & TV', ['tv:Television', 'speakers', 'home-theatre']],
    ['other:Other'],
  ],
  COSMETICS: [
    ['skincare:Skin Care', ['face-wash', 'moisturiser', 'sunscreen']],
    ['makeup:Makeup', ['face', 'eyes', 'lips', 'nails']],
    ['haircare:Hair Care', ['shampoo', 'oil:Hair oil', 'colour:Hair colour']],
    ['fragrance:Fragrance', ['perfume', 'deodorant']],
    ['grooming:Men\'s Grooming', ['shaving', 'beard:Beard care']],
    ['other:Other'],
  ],
  PHARMACY: [
    ['otc:OTC Medicines', ['pain:Pain relief', 'cold:Cold & cough', 'digestive', 'first-aid']],
    ['prescription:Prescription', ['tablets', 'syrups', 'injections']],
    ['vitamins:Vitamins & Supplements', ['multivitamin:Multivitamins', 'protein:Protein & health', 'ayurvedic']],
    ['pharmacy-personal-care:Personal Care', ['skin:Skin care', 'baby:Baby care', 'sanitary']],
    ['devices:Medical Devices', ['bp:BP & monitors', 'diabetes:Diabetes care', 'masks:Masks & PPE']],
    ['other:Other'],
  ],
  RESTAURANT: [
    ['starters:Starters', ['veg', 'non-veg:Non-veg']],
    ['main-course:Main Course', ['veg', 'non-veg:Non-veg', 'rice:Rice & biryani', 'breads']],
    ['beverages:Beverages', ['soft:Soft drinks', 'juice:Juices', 'tea-coffee:Tea & coffee', 'shakes']],
    ['desserts:Desserts', ['ice-cream', 'sweets']],
    ['raw:Raw Ingredients', ['vegetables', 'meat:Meat & seafood', 'grains:Grains & flour', 'dairy']],
    ['packaging:Packaging', ['boxes:Boxes & bags', 'containers', 'disposables']],
    ['other:Other'],
  ],
  HARDWARE: [
    ['tools:Tools', ['hand-tools', 'power-tools', 'measuring']],
    ['plumbing:Plumbing', ['pipes:Pipes & fittings', 'taps:Taps & valves', 'tanks:Tanks & pumps']],
    ['electrical:Electrical', ['wires:Wires & cables', 'switches:Switches & sockets', 'lighting']],
    ['paint:Paint', ['interior', 'exterior', 'brushes:Brushes & tools']],
    ['building:Building Material', ['cement:Cement & sand', 'steel:Steel & rods', 'tiles:Tiles & stone']],
    ['other:Other'],
  ],
  FURNITURE: [
    ['living:Living Room', ['sofas', 'tables:Centre tables', 'tv-units:TV units']],
    ['bedroom:Bedroom', ['beds', 'wardrobes', 'mattress:Mattresses']],
    ['dining:Dining', ['dining-sets', 'chairs']],
    ['office:Office', ['desks', 'office-chairs:Chairs', 'storage']],
    ['furnishing:Furnishing & Decor', ['curtains', 'bedsheets', 'decor']],
    ['other:Other'],
  ],
  STATIONERY: [
    ['books:Books', ['school:School books', 'competitive:Competitive exams', 'general-reading']],
    ['notebooks:Notebooks & Paper', ['notebooks', 'registers', 'sheets:Sheets & charts']],
    ['writing:Writing', ['pens', 'pencils', 'markers']],
    ['office-supplies:Office Supplies', ['files:Files & folders', 'adhesives', 'printing:Printing & toner']],
    ['art:Art & Craft', ['colours', 'craft:Craft material']],
    ['other:Other'],
  ],
  JEWELLERY: [
    ['gold:Gold', ['chains', 'rings', 'bangles', 'earrings']],
    ['silver:Silver', ['silver-chains:Chains', 'anklets', 'utensils:Utensils & gifts']],
    ['diamond:Diamond & Stones', ['solitaire', 'studded']],
    ['imitation:Imitation & Fashion', ['fashion-sets:Sets', 'fashion-earrings:Earrings']],
    ['other:Other'],
  ],
  AUTOMOTIVE: [
    ['spare-parts:Spare parts', ['engine', 'brake', 'suspension', 'electrical']],
    ['tyres:Tyres & wheels', ['car', 'bike:Two-wheeler', 'commercial']],
    ['lubricants:Lubricants & fluids', ['engine-oil', 'gear-oil', 'coolant']],
    ['accessories:Accessories', ['interior', 'exterior', 'care:Care & cleaning']],
    ['batteries:Batteries'],
    ['other:Other'],
  ],
  GENERAL: [
    ['daily:Daily Needs', ['essentials', 'snacks', 'drinks']],
    ['home:Home & Kitchen', ['cookware', 'storage', 'decor']],
    ['personal:Personal Care', ['hygiene', 'grooming']],
    ['seasonal:Seasonal', ['festive', 'summer', 'winter']],
    ['other:Other'],
  ],
  SERVICES: [
    [
      'repair:Repair & Maintenance',
      ['electronics-repair:Electronics', 'appliance-repair:Appliances', 'vehicle-repair:Vehicles'],
    ],
    ['salon:Salon & Wellness', ['hair', 'skin', 'spa:Spa & massage']],
    ['professional:Professional Services', ['consulting', 'design', 'tax:Tax & compliance']],
    ['amc:Plans & AMC', ['annual', 'monthly']],
    ['other:Other'],
  ],
  OTHER: [['products:Products'], ['services:Services'], ['other:Other']],
};

function buildCategory(sector: ShopSector, [category, subs]: CategoryRow): CatalogCategory {
  const { key, label } = readKeyAndLabel(category);
  const own = subs === 'audience' ? AUDIENCE.map(readKeyAndLabel) : (subs ?? []).map(readKeyAndLabel);
  return { sector, key, label, subcategories: [...own, ...CATEGORY_LIST_ENDING] };
}

function buildTree(): Record<ShopSector, readonly CatalogCategory[]> {
  const tree = {} as Record<ShopSector, readonly CatalogCategory[]>;
  for (const sector of SHOP_SECTORS) tree[sector] = CATEGORY_ROWS[sector].map((row) => buildCategory(sector, row));
  return tree;
}

/** The built-in category tree of every sector. */
export const BUILT_IN_CATEGORIES: Readonly<Record<ShopSector, readonly CatalogCategory[]>> = buildTree();

/** All built-in categories in sector order (the order in which a first match wins). */
export const ALL_BUILT_IN_CATEGORIES: readonly CatalogCategory[] = SHOP_SECTORS.flatMap((s) => BUILT_IN_CATEGORIES[s]);

/** Labels of category keys that older catalogues used and no sector's tree has any more. */
export const LEGACY_CATEGORY_LABELS: Readonly<Record<string, string>> = {
  men: 'Men',
  women: 'Women',
  kids: 'Kids Wear',
  footwear: 'Footwear',
  accessories: 'Accessories',
  ethnic: 'Ethnic Wear',
  innerwear: 'Innerwear',
  mobile: 'Mobile & Tablets',
  'personal-care': 'Personal Care',
};
